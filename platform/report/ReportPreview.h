#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportExporter.h"

#include <QPageLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace qw {

class ReportPageView;

// Shows prepared pages: zoom (page width, whole page, percent), page navigation with
// "Страница n из m", search for text (next and previous, the found text marked on its
// page), the outline of the headings the template named, page setup for printing,
// printing, the export formats the program registers, saving and loading prepared
// pages. Embeddable; ReportPreviewDialog wraps it in a modal window.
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

    // Finds the next (or previous) text item holding `text`, without regard to case,
    // after (or before) the one found last, and shows its page. False when there is none
    // further; the last find then stays.
    bool findText(const QString& text, bool forward = true);
    int foundPage() const { return m_foundPage; }
    QRectF foundRect() const; // mm on foundPage(); empty when nothing is found
    // Shows the page and place of an outline entry.
    void showOutlineItem(int index);
    QTreeWidget* outlineTree() const { return m_outline; }

    // The paper, orientation and margins chosen for printing; none: each sheet as prepared.
    const std::optional<QPageLayout>& pageSetup() const { return m_pageSetup; }
    void setPageSetup(const std::optional<QPageLayout>& layout) { m_pageSetup = layout; }

    // Throw ReportError with a message for the user.
    void savePrepared(const QString& fileName) const;
    void loadPrepared(const QString& fileName);
    void exportTo(ReportExporter& exporter, const QString& fileName) const;

    // Seams for the program and for tests: how files are picked, how printing is done,
    // how an error is shown.
    std::function<QString(bool save, const QString& filter, const QString& suffix)> chooseFile;
    std::function<void(const PreparedReport&)> print;
    std::function<void(const QString& message)> showError;
    std::function<void(const QString& message)> showInfo;
    // Edits a page setup; false when cancelled.
    std::function<bool(QPageLayout& layout)> choosePageSetup;

    QAction* actPrint = nullptr;
    QAction* actOpen = nullptr;
    QAction* actSave = nullptr;
    QAction* actFirst = nullptr;
    QAction* actPrior = nullptr;
    QAction* actNext = nullptr;
    QAction* actLast = nullptr;
    QAction* actFindNext = nullptr;
    QAction* actFindPrior = nullptr;
    QAction* actOutline = nullptr;
    QAction* actPageSetup = nullptr;

signals:
    void currentPageChanged(int page);

private slots:
    void actPrintExecute();
    void actOpenExecute();
    void actSaveExecute();
    void actPageSetupExecute();
    void cbZoomActivated(int index);
    void scrolled();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateView();
    void updateState();
    void runExport(ReportExporter* exporter);
    void guarded(const std::function<void()>& f);
    void fillOutline();
    void scrollTo(int page, double yMm);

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
    QLineEdit* m_find = nullptr;
    QTreeWidget* m_outline = nullptr;
    int m_foundPage = -1;
    int m_foundItem = -1;
    std::optional<QPageLayout> m_pageSetup;
};

} // namespace qw
