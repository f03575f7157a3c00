#include "platform/report/ReportPrinter.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportPainter.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace qw {

namespace {

QPageLayout layoutFor(const PreparedPage& p)
{
    const QSizeF portrait(std::min(p.width, p.height), std::max(p.width, p.height));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       p.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

void printReport(const PreparedReport& report, QPrinter& printer, const std::function<void(int)>& progress)
{
    if (report.pageCount() == 0)
        return;
    int from = 1, to = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(report.pageCount(), printer.toPage() > 0 ? printer.toPage() : report.pageCount());
    }
    if (from > to)
        return;
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(report.pages[from - 1]));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Не удалось начать печать на принтере \"%1\".").arg(printer.printerName()));
    const double pxPerMm = printer.resolution() / 25.4;
    bool first = true;
    int done = 0;
    for (int c = 0; c < copies; ++c) {
        for (int p = from; p <= to; ++p) {
            if (!first) {
                printer.setPageLayout(layoutFor(report.pages[p - 1]));
                printer.newPage();
            }
            first = false;
            paintPreparedPage(painter, report, p - 1, pxPerMm);
            if (progress)
                progress(++done);
        }
    }
    painter.end();
}

bool printReportWithDialog(const PreparedReport& report, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (report.pageCount() > 0)
        printer.setPageLayout(layoutFor(report.pages.first()));
    QPrintDialog dlg(&printer, parent);
    dlg.setMinMax(1, std::max(1, report.pageCount()));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    printReport(report, printer);
    return true;
}

} // namespace qw
