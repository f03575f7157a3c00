#pragma once

#include <QColor>
#include <QList>
#include <QString>

// Report templates: pages of bands holding objects.
//
// Units: every position, size, margin and line width is in millimetres (double);
// font sizes are in typographic points. The same template lays out identically on the
// screen, on a printer and in a PDF because text is measured with design metrics at a
// fixed resolution, never against the device it is drawn on.
namespace qw {

enum class BandType {
    ReportTitle,   // once, at the start of the page's output
    PageHeader,    // top of every sheet
    PageFooter,    // bottom of every sheet (space reserved on every sheet)
    ColumnHeader,  // under the page header on every sheet
    Header,        // before the first row of the next data band
    MasterData,    // one instance per row of its dataset (or per counted row)
    DetailData,    // rows of a dataset linked to the current master row
    GroupHeader,   // when its condition changes between rows of the next data band
    Child,         // printed right after the band that names it
    ReportSummary  // once, after all data
};

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;

    bool operator==(const FontSpec&) const = default;
};

struct FrameSpec {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.25; // mm
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    bool operator==(const FrameSpec&) const = default;
};

// How values of [expressions] are shown: a number format in the style of "%2.2f"
// with its own decimal separator, or a date format such as "dd.mm.yyyy"; zeros may
// be hidden.
struct DisplayFormat {
    enum class Kind { None, Number, Date };
    Kind kind = Kind::None;
    QString format;
    QString decimalSeparator; // empty: "."
    bool hideZeros = false;

    bool operator==(const DisplayFormat&) const = default;
};

enum class ObjectKind { Text, Rich, Line, Subreport };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    double x = 0, y = 0, width = 0, height = 0;
    bool visible = true;

    // Text: literal text with [expressions]. Rich: either one [expression] (a field or a
    // variable holding RTF or HTML) or fixed RTF/HTML content.
    QString text;
    QString style;              // named style; wins over the object's own font
    bool hasFont = false;       // false: the page's font
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool grow = false;          // height follows the text
    bool shift = false;         // moves down when an object above it grows
    bool stretchToBand = false; // height stretched to the band's final height
    FrameSpec frame;            // for a Line: its width and colour
    QColor fill;                // invalid: no fill
    DisplayFormat format;

    QString page;               // Subreport: the name of the page it prints

    bool operator==(const ReportObject&) const = default;
};

struct ReportBand {
    BandType type = BandType::MasterData;
    QString name;
    double height = 0;
    QString dataset;            // data bands
    int rowCount = 0;           // data band without a dataset: rows to print
    QString condition;          // group header: expression such as ds."FIELD"
    QString outline;            // text with [expressions]: an entry of the preview's outline
    bool keepWithData = false;  // group header / header: never left alone at a page end
    bool stretch = false;       // height grows to hold its objects
    bool allowSplit = false;    // may be split across sheets at line boundaries
    bool printIfDetailEmpty = false;
    bool visible = true;
    QString child;              // name of the child band printed after this one
    QList<ReportObject> objects;

    bool operator==(const ReportBand&) const = default;
};

struct ReportPage {
    QString name;
    double width = 210, height = 297;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    FontSpec font;
    bool subreport = false;     // printed only through sub-report objects
    QList<ReportBand> bands;
    QList<ReportObject> objects; // placed on the page itself, above the bands

    bool landscape() const { return width > height; }
    double bodyWidth() const { return width - marginLeft - marginRight; }
    bool operator==(const ReportPage&) const = default;
};

struct ReportStyle {
    QString name;
    FontSpec font;
    QColor fill;
    bool operator==(const ReportStyle&) const = default;
};

// A dataset the template brings along: a statement with named parameters, each taken
// from a field of another dataset's current row (or set by the program).
struct ReportQuery {
    struct Param {
        QString name;
        QString master; // dataset name; empty: set by the program
        QString field;
        bool operator==(const Param&) const = default;
    };
    QString name;
    QString sql;
    QList<Param> params;
    bool operator==(const ReportQuery&) const = default;
};

struct ReportTemplate {
    QString name;
    QList<ReportStyle> styles;
    QList<ReportQuery> queries;
    QList<ReportPage> pages;

    const ReportPage* page(const QString& name) const;
    ReportPage* page(const QString& name);
    const ReportStyle* style(const QString& name) const;
    ReportBand* band(const QString& name);
    ReportObject* object(const QString& name);
    bool operator==(const ReportTemplate&) const = default;
};

} // namespace qw
