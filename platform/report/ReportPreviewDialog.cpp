/*
 * Builds a modal, resizable window whose whole client area is one ReportPreview, and a static call
 * that fills it with exporters and a report and runs it until it closes.
 */
#include "platform/report/ReportPreviewDialog.h"

#include <QVBoxLayout>

namespace qw {

ReportPreviewDialog::ReportPreviewDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preview = new ReportPreview(this);
    layout->addWidget(m_preview);
}

int ReportPreviewDialog::showReport(const PreparedReport& report, QWidget* parent,
                                    const std::vector<std::shared_ptr<ReportExporter>>& exporters)
{
    // The dialog lives on the stack, so it is destroyed as soon as exec returns its result.
    ReportPreviewDialog dlg(parent);
    for (const auto& e : exporters)
        dlg.preview()->addExporter(e);
    dlg.preview()->setReport(report);
    return dlg.exec();
}

} // namespace qw
