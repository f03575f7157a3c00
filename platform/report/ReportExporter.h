#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>

#include <functional>
#include <memory>

namespace qw {

// A format the preview's export menu offers. export throws ReportError with a message
// for the user when the file cannot be written.
class ReportExporter {
public:
    virtual ~ReportExporter();
    virtual QString caption() const = 0;     // menu text
    virtual QString fileFilter() const = 0;  // for the file dialog
    virtual QString suffix() const = 0;      // without the dot
    virtual void exportReport(const PreparedReport& report, const QString& fileName) = 0;

    // Called with the number of pages written so far.
    std::function<void(int)> progress;

protected:
    void reportProgress(int page) const
    {
        if (progress)
            progress(page);
    }
};

// One PDF file, each page at its own size and orientation; texts stay text.
class PdfExporter : public ReportExporter {
public:
    QString caption() const override;
    QString fileFilter() const override;
    QString suffix() const override { return QStringLiteral("pdf"); }
    void exportReport(const PreparedReport& report, const QString& fileName) override;

    QString title;
    QString creator;
    int resolution = 600;
};

// One JPEG image per page: "name.jpg" gives name.jpg for a one-page report, otherwise
// name_1.jpg, name_2.jpg and so on, written all or none.
class JpegExporter : public ReportExporter {
public:
    QString caption() const override;
    QString fileFilter() const override;
    QString suffix() const override { return QStringLiteral("jpg"); }
    void exportReport(const PreparedReport& report, const QString& fileName) override;
    static QStringList fileNames(const QString& fileName, int pageCount);

    int dpi = 150;
    int quality = 90;
};

// One HTML file holding every page as a positioned sheet.
class HtmlExporter : public ReportExporter {
public:
    QString caption() const override;
    QString fileFilter() const override;
    QString suffix() const override { return QStringLiteral("html"); }
    void exportReport(const PreparedReport& report, const QString& fileName) override;
    static QByteArray html(const PreparedReport& report, const QString& title = {});

    QString title;
};

// A word-processor document laid out like the pages: one section per page with its
// size, orientation and margins, every text, fill, line and picture placed where the
// page has it (texts keep their fonts), one page break per page.
class RtfExporter : public ReportExporter {
public:
    QString caption() const override;
    QString fileFilter() const override;
    QString suffix() const override { return QStringLiteral("rtf"); }
    void exportReport(const PreparedReport& report, const QString& fileName) override;
    static QByteArray rtf(const PreparedReport& report);
    static bool available();
};

// Writes bytes to a file in one go: nothing half-written is left under the name.
void writeFileAtomically(const QString& fileName, const QByteArray& bytes);

} // namespace qw
