/*
 * Prints a prepared report through one QPainter on a QPrinter. The printer gets each sheet's
 * layout before that sheet starts, and each page is painted at its prepared size, or scaled and
 * centred when a page setup is given.
 */
#include "platform/report/ReportPrinter.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportPainter.h"

#include <QPainter>

#include <algorithm>
#include <QPrintDialog>
#include <QPrinter>

namespace qw {

namespace {

QPageLayout layoutFor(const PreparedPage& p)
{
    // The size is given portrait-way (shorter side first), and the orientation comes from
    // landscape(). For example, a 297 by 210 mm page becomes a 210 by 297 size.
    const QSizeF portrait(std::min(p.width, p.height), std::max(p.width, p.height));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       p.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

void printReport(const PreparedReport& report, QPrinter& printer, const std::function<void(int)>& progress,
                 const QPageLayout* pageSetup)
{
    if (report.pageCount() == 0)
        return;
    // A range applies only when the printer reports PageRange with a start above 0. It is clamped
    // to the report, so 3–99 on a 10-page report prints 3–10, and an end of 0 means the last page.
    int from = 1, to = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(report.pageCount(), printer.toPage() > 0 ? printer.toPage() : report.pageCount());
    }
    if (from > to)
        return;
    // When the printer makes copies itself, one set is drawn; otherwise the range is repeated
    // copyCount times.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    printer.setFullPage(true);
    auto sheetLayout = [&](int page) { return pageSetup ? *pageSetup : layoutFor(report.pages[page]); };
    // The first sheet's layout must be set before painter.begin. Later layouts are set just before
    // newPage, so each sheet gets its own size.
    printer.setPageLayout(sheetLayout(from - 1));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Не удалось начать печать на принтере \"%1\".").arg(printer.printerName()));
    const double pxPerMm = printer.resolution() / 25.4;
    bool first = true;
    int done = 0;
    for (int c = 0; c < copies; ++c) {
        for (int p = from; p <= to; ++p) {
            if (!first) {
                printer.setPageLayout(sheetLayout(p - 1));
                printer.newPage();
            }
            first = false;
            if (pageSetup) {
                const QRectF area = pageSetup->paintRect(QPageLayout::Millimeter);
                const PreparedPage& pg = report.pages[p - 1];
                // fit never exceeds 1. A 210 mm page in a 190 mm wide area gives fit ≈ 0.905, and
                // the space left over is split evenly on each side.
                const double fit = std::min({1.0, area.width() / pg.width, area.height() / pg.height});
                const QPointF origin(area.left() + (area.width() - pg.width * fit) / 2,
                                     area.top() + (area.height() - pg.height * fit) / 2);
                paintPreparedPage(painter, report, p - 1, pxPerMm * fit, origin * pxPerMm);
            } else {
                paintPreparedPage(painter, report, p - 1, pxPerMm);
            }
            if (progress)
                progress(++done);
        }
    }
    painter.end();
}

bool printReportWithDialog(const PreparedReport& report, QWidget* parent, const QPageLayout* pageSetup)
{
    QPrinter printer(QPrinter::HighResolution);
    if (pageSetup)
        printer.setPageLayout(*pageSetup);
    else if (report.pageCount() > 0)
        printer.setPageLayout(layoutFor(report.pages.first()));
    QPrintDialog dlg(&printer, parent);
    dlg.setMinMax(1, std::max(1, report.pageCount()));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    printReport(report, printer, {}, pageSetup);
    return true;
}

} // namespace qw
