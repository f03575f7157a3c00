#pragma once

#include "platform/report/DataSource.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QDate>
#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>

class QTextDocument;

namespace qw {

class Database;
class ReportRun;

// What a hook may change on an object of the band being printed. `text` holds the
// object's text after its [expressions] were evaluated.
struct ObjectState {
    QString name;
    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    QColor fill;
    bool visible = true;

    // Sets the content of a rich object, in place of what its expression or fixed text
    // gives: RTF or plain text, or a copy of a document (pictures included).
    void setRichContent(const QByteArray& rtfOrText);
    void setRichContent(const QTextDocument& document);
    bool hasRichContent() const { return m_richSet; }

private:
    friend class ReportRun;
    bool m_richSet = false;
    QByteArray m_richBytes;
    std::shared_ptr<const QTextDocument> m_richDocument;
};

// Given to the hooks while a band is printed.
class ReportHookContext {
public:
    QString bandName() const;
    // The object that has just received its data (after-data hook); null before a band.
    ObjectState* object() const;
    // Any object of the band being printed, by name; null when there is none.
    ObjectState* object(const QString& name) const;
    // The line number of the band's data row, from 1.
    int line() const;
    // The current page number.
    int page() const;
    // A field of a dataset's current row (null for NULL, for no row, for no such dataset).
    QVariant value(const QString& dataset, const QString& field) const;
    // Shows or hides a band (of any page of the template) from now on.
    void setBandVisible(const QString& band, bool visible);

private:
    friend class ReportRun;
    explicit ReportHookContext(ReportRun* run) : m_run(run) {}
    ReportRun* m_run;
    ObjectState* m_object = nullptr;
};

enum class ReportProgress { Prepare = 0, Export = 1, Print = 2 };

// Everything a run draws on besides the template.
struct ReportContext {
    // Datasets by the names the template uses (compared without case). A template's
    // own queries need `database` unless a dataset of the same name is given here.
    QHash<QString, DataSource*> datasets;
    Database* database = nullptr;
    // Variables; names the map lacks go to getValue, which returns false when it
    // does not know the name either (the variable then prints empty).
    QHash<QString, QVariant> variables;
    std::function<bool(const QString& name, QVariant& value)> getValue;
    // Before a band prints (its objects not yet filled) and after an object gets its data.
    std::function<void(ReportHookContext&)> beforeBandPrint;
    std::function<void(ReportHookContext&)> afterData;
    // Progress: start with the kind, a value per prepared page (from 1 for each layout of
    // the pages), stop (also on failure).
    std::function<void(ReportProgress kind)> progressStart;
    std::function<void(int value)> progress;
    std::function<void()> progressStop;
    // [Date]; today when invalid.
    QDate date;
    // Decimal separator of fractional numbers printed without a display format.
    QString decimalSeparator = QStringLiteral(",");
};

// Prepares pages from a template.
//
// Expressions in [brackets]: ds."FIELD" (or ds.FIELD) for a field of a dataset's current
// row; Page#, TotalPages#, Date, Time, Line#; any other name is a variable. <...> around
// an expression is accepted. Page numbers count from the first page of the prepared
// report, so appended parts continue the numbering; TotalPages# is the number of pages
// the report has once this part is prepared. The pages are laid out once and the total
// is filled into the texts that print it; a total that would break the lines of its text
// otherwise, or that prints elsewhere (a condition, an outline entry, a rich text, a text
// a hook rewrites), has the template prepared a second time with the total known.
class ReportEngine {
public:
    // With append, the new pages follow those already in `out`; otherwise `out` is
    // cleared first. Throws ReportError (and whatever a dataset or a hook throws); `out`
    // then holds what it held before.
    static void prepare(const ReportTemplate& t, ReportContext& ctx, PreparedReport& out, bool append = false);

    // What a prepared report may come to (as loading accepts it: pages of the whole report,
    // items drawn by one preparation) and how many bands and objects one preparation may
    // lay out, printed or not; a template that asks for more is stopped with ReportError.
    static constexpr quint32 kMaxPages = PreparedLimits().maxPages;
    static constexpr quint32 kMaxItems = PreparedLimits().maxItems;
    static constexpr qint64 kMaxObjects = 1000000;
};

} // namespace qw
