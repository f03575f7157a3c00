#pragma once

#include "platform/report/ReportPreview.h"

#include <QDialog>

namespace qw {

// The preview in a modal window of its own.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReportPreviewDialog(QWidget* parent = nullptr);

    ReportPreview* preview() const { return m_preview; }

    // Shows `report` modally with the given export formats.
    static int showReport(const PreparedReport& report, QWidget* parent = nullptr,
                          const std::vector<std::shared_ptr<ReportExporter>>& exporters = {});

private:
    ReportPreview* m_preview;
};

} // namespace qw
