#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportExporter.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QMenu;

namespace qw {

class ReportPageView;

// Shows prepared pages: zoom (page width, whole page, percent), page navigation with
// "Страница n из m", printing, the export formats the program registers, saving and
// loading prepared pages. Embeddable; ReportPreviewDialog wraps it in a modal window.
class ReportPreview : public QWidget {
    Q_OBJECT

public:
    enum class ZoomMode { PageWidth, WholePage, Percent };

    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    void setReport(const PreparedReport& report);
    const PreparedReport& report() const { return m_report; }
    void clear();

    void addExporter(std::shared_ptr<ReportExporter> exporter);
    const std::vector<std::shared_ptr<ReportExporter>>& exporters() const { return m_exporters; }

    void setZoomMode(ZoomMode mode, int percent = 100);
    ZoomMode zoomMode() const { return m_zoomMode; }
    // Device pixels per millimetre at the current zoom.
    double scale() const;

    int currentPage() const { return m_currentPage; } // 0-based
    void setCurrentPage(int page);
    QString pageCaption() const;

    // Throw ReportError with a message for the user.
    void savePrepared(const QString& fileName) const;
    void loadPrepared(const QString& fileName);
    void exportTo(ReportExporter& exporter, const QString& fileName) const;

    // Seams for the program and for tests: how files are picked, how printing is done,
    // how an error is shown.
    std::function<QString(bool save, const QString& filter, const QString& suffix)> chooseFile;
    std::function<void(const PreparedReport&)> print;
    std::function<void(const QString& message)> showError;

    QAction* actPrint = nullptr;
    QAction* actOpen = nullptr;
    QAction* actSave = nullptr;
    QAction* actFirst = nullptr;
    QAction* actPrior = nullptr;
    QAction* actNext = nullptr;
    QAction* actLast = nullptr;

signals:
    void currentPageChanged(int page);

private slots:
    void actPrintExecute();
    void actOpenExecute();
    void actSaveExecute();
    void cbZoomActivated(int index);
    void scrolled();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateView();
    void updateState();
    void runExport(ReportExporter* exporter);
    void guarded(const std::function<void()>& f);

    PreparedReport m_report;
    std::vector<std::shared_ptr<ReportExporter>> m_exporters;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_percent = 100;
    int m_currentPage = 0;
    QScrollArea* m_scroll = nullptr;
    ReportPageView* m_view = nullptr;
    QComboBox* m_zoom = nullptr;
    QLabel* m_pageLabel = nullptr;
    QToolButton* m_exportButton = nullptr;
    QMenu* m_exportMenu = nullptr;
};

} // namespace qw
