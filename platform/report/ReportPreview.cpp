/*
 * A report preview widget: a toolbar, an outline tree and a scroll area holding ReportPageView,
 * which stacks the pages vertically and paints them through paintPreparedPage. ReportPreview holds
 * the report copy, the zoom, the current page and the search hit; the view reads them back through
 * scale(), report(), foundPage() and foundRect() on every paint, so a change to them must be
 * followed by updateView() or an update of the view. Dialogs, messages and printing go through
 * replaceable function members that the constructor sets to defaults. Every toolbar command runs
 * inside guarded(), so a ReportError or std::exception becomes a message.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPrinter.h"
#include "platform/text/BoundedRead.h"
#ifdef QW_HAVE_RICHTEXT
#include "platform/richtext/RichEditIcons.h"
#endif

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTreeWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qw {

namespace {
constexpr int kGap = 12; // pixels between and around sheets
}

// The sheets one under another at the preview's zoom.
class ReportPageView : public QWidget {
public:
    explicit ReportPageView(ReportPreview* preview) : QWidget(nullptr), m_preview(preview)
    {
        setAutoFillBackground(false);
    }

    // Sheet positions in view pixels: each page is scaled and centred, but never closer than kGap
    // to the left edge, and pages are stacked with kGap above, between and below them. At scale
    // 3.78 an A4 page (210 × 297 mm) is 793 × 1122 px; in a 1000 px wide view it starts at x =
    // 103, y = 12, and the next page starts at y = 1146.
    QList<QRect> pageRects() const
    {
        QList<QRect> rects;
        const double s = m_preview->scale();
        int y = kGap;
        const int width = this->width();
        for (const PreparedPage& p : m_preview->report().pages) {
            const int w = int(p.width * s), h = int(p.height * s);
            rects.append(QRect(std::max(kGap, (width - w) / 2), y, w, h));
            y += h + kGap;
        }
        return rects;
    }

    // Must agree with pageRects: the height is the same running sum, and the width is the widest
    // page plus a gap on each side, so scrolling can reach every sheet.
    QSize contentSize() const
    {
        const double s = m_preview->scale();
        int w = 0, h = kGap;
        for (const PreparedPage& p : m_preview->report().pages) {
            w = std::max(w, int(p.width * s));
            h += int(p.height * s) + kGap;
        }
        return QSize(w + 2 * kGap, h);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        // A grey backdrop over the exposed area, then for each visible sheet a dark offset shadow
        // and a white page.
        p.fillRect(e->rect(), QColor(128, 128, 128));
        const QList<QRect> rects = pageRects();
        const double s = m_preview->scale();
        for (int i = 0; i < rects.size(); ++i) {
            // Only sheets that cross the exposed rect are painted, which keeps scrolling long
            // reports cheap.
            if (!rects[i].intersects(e->rect()))
                continue;
            p.fillRect(rects[i].translated(3, 3), QColor(64, 64, 64));
            p.fillRect(rects[i], Qt::white);
            p.save();
            // The clip keeps items drawn past the sheet's edge off the backdrop and the
            // neighbouring sheets.
            p.setClipRect(rects[i]);
            paintPreparedPage(p, m_preview->report(), i, s, rects[i].topLeft());
            if (i == m_preview->foundPage()) {
                // The found text, marked as a selection is.
                const QRectF f = m_preview->foundRect();
                // foundRect is in millimetres on the page, so it is mapped with the same scale and
                // sheet origin as the items.
                const QRectF r(rects[i].topLeft() + f.topLeft() * s, f.size() * s);
                QColor mark = palette().color(QPalette::Highlight);
                mark.setAlpha(90);
                p.fillRect(r.adjusted(-2, -1, 2, 1), mark);
                p.setPen(palette().color(QPalette::Highlight));
                p.drawRect(r.adjusted(-2, -1, 2, 1));
            }
            p.restore();
        }
    }

private:
    ReportPreview* m_preview;
};

ReportPreview::ReportPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("previewReport"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));
    // Small pictures: the bar keeps every tool in a preview embedded beside other panels.
    bar->setIconSize(QSize(16, 16));
    layout->addWidget(bar);

    auto makeAction = [&](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* a = new QAction(style()->standardIcon(icon), text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
        return a;
    };
    actPrint = makeAction("actPrint", QStringLiteral("Печать"), QStyle::SP_FileIcon);
#ifdef QW_HAVE_RICHTEXT
    actPrint->setIcon(printIcon());
#endif
    actOpen = makeAction("actOpen", QStringLiteral("Открыть"), QStyle::SP_DialogOpenButton);
    actSave = makeAction("actSave", QStringLiteral("Сохранить"), QStyle::SP_DialogSaveButton);
    actFirst = makeAction("actFirst", QStringLiteral("Первая страница"), QStyle::SP_MediaSkipBackward);
    actPrior = makeAction("actPrior", QStringLiteral("Предыдущая страница"), QStyle::SP_MediaSeekBackward);
    actNext = makeAction("actNext", QStringLiteral("Следующая страница"), QStyle::SP_MediaSeekForward);
    actLast = makeAction("actLast", QStringLiteral("Последняя страница"), QStyle::SP_MediaSkipForward);
    connect(actPrint, &QAction::triggered, this, &ReportPreview::actPrintExecute);
    connect(actOpen, &QAction::triggered, this, &ReportPreview::actOpenExecute);
    connect(actSave, &QAction::triggered, this, &ReportPreview::actSaveExecute);
    connect(actFirst, &QAction::triggered, this, [this] { setCurrentPage(0); });
    connect(actPrior, &QAction::triggered, this, [this] { setCurrentPage(m_currentPage - 1); });
    connect(actNext, &QAction::triggered, this, [this] { setCurrentPage(m_currentPage + 1); });
    connect(actLast, &QAction::triggered, this, [this] { setCurrentPage(m_report.pageCount() - 1); });
    actFindNext = makeAction("actFindNext", QStringLiteral("Найти далее"), QStyle::SP_ArrowDown);
    actFindPrior = makeAction("actFindPrior", QStringLiteral("Найти назад"), QStyle::SP_ArrowUp);
    actOutline = makeAction("actOutline", QStringLiteral("Структура отчета"), QStyle::SP_FileDialogListView);
    actOutline->setCheckable(true);
    actPageSetup = makeAction("actPageSetup", QStringLiteral("Параметры страницы"), QStyle::SP_FileDialogDetailedView);
#ifdef QW_HAVE_RICHTEXT
    actPageSetup->setIcon(pageSetupIcon());
#endif
    connect(actPageSetup, &QAction::triggered, this, &ReportPreview::actPageSetupExecute);

    bar->addAction(actPrint);
    bar->addAction(actPageSetup);
    m_exportMenu = new QMenu(this);
    m_exportMenu->setObjectName(QStringLiteral("mnuExport"));
    m_exportButton = new QToolButton(bar);
    m_exportButton->setObjectName(QStringLiteral("btnExport"));
    m_exportButton->setText(QStringLiteral("Экспорт"));
    m_exportButton->setToolTip(QStringLiteral("Экспорт"));
    m_exportButton->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    m_exportButton->setMenu(m_exportMenu);
    bar->addWidget(m_exportButton);
    bar->addAction(actOpen);
    bar->addAction(actSave);
    bar->addSeparator();
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("cbZoom"));
    m_zoom->addItem(QStringLiteral("По ширине страницы"), -1);
    m_zoom->addItem(QStringLiteral("Страница целиком"), -2);
    // Item data encodes the zoom: -1 fits the page width, -2 shows the whole page, and any other
    // value is a percentage; setZoomMode and cbZoomActivated rely on these codes.
    for (int p : {50, 75, 100, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(p), p);
    connect(m_zoom, &QComboBox::activated, this, &ReportPreview::cbZoomActivated);
    bar->addWidget(m_zoom);
    bar->addSeparator();
    bar->addAction(actFirst);
    bar->addAction(actPrior);
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(m_pageLabel);
    bar->addAction(actNext);
    bar->addAction(actLast);
    bar->addSeparator();
    m_find = new QLineEdit(bar);
    m_find->setObjectName(QStringLiteral("edFind"));
    m_find->setPlaceholderText(QStringLiteral("Поиск"));
    m_find->setClearButtonEnabled(true);
    m_find->setMaximumWidth(200);
    // A crowded bar shrinks the box no further than to its whole placeholder and the clear button.
    m_find->setMinimumWidth(m_find->fontMetrics().horizontalAdvance(m_find->placeholderText())
                            + 2 * m_find->style()->pixelMetric(QStyle::PM_SmallIconSize));
    bar->addWidget(m_find);
    bar->addAction(actFindPrior);
    bar->addAction(actFindNext);
    bar->addSeparator();
    bar->addAction(actOutline);
    // The search text is trimmed; an empty box does nothing, and a miss is reported only when
    // showInfo is set.
    auto find = [this](bool forward) {
        const QString text = m_find->text().trimmed();
        if (!text.isEmpty() && !findText(text, forward) && showInfo)
            showInfo(QStringLiteral("Текст \"%1\" не найден.").arg(text));
    };
    connect(actFindNext, &QAction::triggered, this, [find] { find(true); });
    connect(actFindPrior, &QAction::triggered, this, [find] { find(false); });
    connect(m_find, &QLineEdit::returnPressed, this, [find] { find(true); });
    // Editing the text drops the last hit, so the next search starts again from the current page.
    connect(m_find, &QLineEdit::textChanged, this, [this] {
        m_foundPage = m_foundItem = -1;
        m_view->update();
        updateState();
    });

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splPreview"));
    m_outline = new QTreeWidget(split);
    m_outline->setObjectName(QStringLiteral("tvOutline"));
    m_outline->setHeaderHidden(true);
    m_outline->setVisible(false);
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        showOutlineItem(item->data(0, Qt::UserRole).toInt());
    });
    // The outline panel follows the checkable action; fillOutline emits toggled, so this also runs
    // whenever a report is set.
    connect(actOutline, &QAction::toggled, this, [this, split](bool on) {
        m_outline->setVisible(on);
        // A panel hidden when the splitter was laid out comes back with no width.
        if (on && split->sizes().value(0) == 0)
            split->setSizes({200, std::max(300, split->width() - 200)});
    });
    m_scroll = new QScrollArea(split);
    m_scroll->setObjectName(QStringLiteral("saPages"));
    // updateView sizes the view by hand, so its height follows the pages rather than the viewport.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // setWidget makes the scroll area the view's parent and owner.
    m_view = new ReportPageView(this);
    m_scroll->setWidget(m_view);
    split->addWidget(m_outline);
    split->addWidget(m_scroll);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 700});
    layout->addWidget(split, 1);
    // Scrolling by hand updates the current page; jumps made in code block this signal and set the
    // page themselves.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::scrolled);
    // The splitter sizes the pane after this widget's own resize (on the first show, when
    // the outline opens or closes): the fitting zooms follow the pane itself.
    m_scroll->installEventFilter(this);

    // Returns an empty string when the dialog is cancelled; callers treat that as nothing to do.
    chooseFile = [this](bool save, const QString& filter, const QString& suffix) {
        QFileDialog dlg(this, save ? QStringLiteral("Сохранить") : QStringLiteral("Открыть"), QString(), filter);
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dlg.setDefaultSuffix(suffix);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                 : QString();
    };
    // Messages name files and report data: shown as they stand, never as markup.
    const auto box = [this](QMessageBox::Icon icon, const QString& caption, const QString& message) {
        QMessageBox b(icon, caption, message, QMessageBox::Ok, this);
        b.setTextFormat(Qt::PlainText);
        b.exec();
    };
    showError = [box](const QString& message) { box(QMessageBox::Critical, QStringLiteral("Ошибка"), message); };
    showInfo = [box](const QString& message) { box(QMessageBox::Information, QStringLiteral("Информация"), message); };
    // Edits the layout in place and returns true only when the dialog is accepted.
    choosePageSetup = [this](QPageLayout& layout) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(layout);
        QPageSetupDialog dlg(&printer, this);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        layout = printer.pageLayout();
        return true;
    };
    // Prints with the page setup chosen in this preview, or with none if it was never set.
    print = [this](const PreparedReport& r) {
        printReportWithDialog(r, this, m_pageSetup ? &*m_pageSetup : nullptr);
    };
    // Sizes the empty view and sets the toolbar state before any report arrives.
    updateView();
}

ReportPreview::~ReportPreview() = default;

// Replaces the shown report with a copy and resets the current page, the search hit, the outline
// and the scroll position to the start.
void ReportPreview::setReport(const PreparedReport& report)
{
    m_report = report;
    m_currentPage = 0;
    m_foundPage = m_foundItem = -1;
    fillOutline();
    updateView();
    m_scroll->verticalScrollBar()->setValue(0);
    updateState();
}

void ReportPreview::clear()
{
    setReport(PreparedReport());
}

// The preview keeps a shared owner of each exporter, so the raw pointer captured by the menu
// action stays valid as long as the preview lives; the action's object name comes from the suffix,
// e.g. actExportPDF.
void ReportPreview::addExporter(std::shared_ptr<ReportExporter> exporter)
{
    ReportExporter* e = exporter.get();
    m_exporters.push_back(std::move(exporter));
    QAction* a = m_exportMenu->addAction(e->caption());
    a->setObjectName(QStringLiteral("actExport") + e->suffix().toUpper());
    connect(a, &QAction::triggered, this, [this, e] { runExport(e); });
    updateState();
}

// Returns device pixels per millimetre. In percent mode this is the screen's pixels per millimetre
// times the percentage, e.g. 96 dpi at 150% gives 3.78 × 1.5 ≈ 5.67. The fitting modes divide the
// usable viewport by the widest or tallest page, with at least 50 px counted as usable; an empty
// report falls back to 100%.
double ReportPreview::scale() const
{
    const double screenPxPerMm = logicalDpiX() / 25.4;
    if (m_zoomMode == ZoomMode::Percent || m_report.pages.isEmpty())
        return screenPxPerMm * (m_zoomMode == ZoomMode::Percent ? m_percent : 100) / 100.0;
    double maxW = 1, maxH = 1;
    for (const PreparedPage& p : m_report.pages) {
        maxW = std::max(maxW, p.width);
        maxH = std::max(maxH, p.height);
    }
    const QSize vp = m_scroll ? m_scroll->maximumViewportSize() : size();
    // The width of a vertical scroll bar is always reserved, so showing the bar does not change
    // the fit.
    const double sw = std::max(50, vp.width() - 2 * kGap - m_scroll->verticalScrollBar()->sizeHint().width()) / maxW;
    if (m_zoomMode == ZoomMode::PageWidth)
        return sw;
    // Whole page takes the smaller of the two fits, e.g. sw 4.0 and sh 2.5 give 2.5.
    const double sh = std::max(50, vp.height() - 2 * kGap) / maxH;
    return std::min(sw, sh);
}

void ReportPreview::setZoomMode(ZoomMode mode, int percent)
{
    m_zoomMode = mode;
    // The percentage is clamped to 10–1000 even in the fitting modes, where it is kept but not
    // used.
    m_percent = std::clamp(percent, 10, 1000);
    const int data = mode == ZoomMode::PageWidth ? -1 : mode == ZoomMode::WholePage ? -2 : m_percent;
    const int idx = m_zoom->findData(data);
    if (idx >= 0)
        m_zoom->setCurrentIndex(idx);
    else if (mode == ZoomMode::Percent) {
        m_zoom->addItem(QStringLiteral("%1%").arg(m_percent), m_percent);
        m_zoom->setCurrentIndex(m_zoom->count() - 1);
    }
    // The page is remembered across the rescale and scrolled back to once the view has been
    // resized.
    const int page = m_currentPage;
    updateView();
    setCurrentPage(page);
}

void ReportPreview::cbZoomActivated(int index)
{
    const int data = m_zoom->itemData(index).toInt();
    if (data == -1)
        setZoomMode(ZoomMode::PageWidth);
    else if (data == -2)
        setZoomMode(ZoomMode::WholePage);
    else
        setZoomMode(ZoomMode::Percent, data);
}

// Clamps to the report's pages and ignores an empty report. It scrolls the sheet's top gap to the
// top of the view with the scroll bar's signals blocked, so scrolled() does not recompute the
// page, then announces the new page.
void ReportPreview::setCurrentPage(int page)
{
    if (m_report.pageCount() == 0)
        return;
    page = std::clamp(page, 0, m_report.pageCount() - 1);
    const QList<QRect> rects = m_view->pageRects();
    m_currentPage = page;
    {
        const QSignalBlocker block(m_scroll->verticalScrollBar());
        m_scroll->verticalScrollBar()->setValue(rects[page].top() - kGap);
    }
    updateState();
    emit currentPageChanged(page);
}

// Looks through text items, ignoring case and in reading order. It starts after (or before) the
// last hit, or with no hit from the start or end of the current page, and moves page by page in
// one direction without wrapping. On a hit it stores the page and item, scrolls to the item's top
// and keeps its position visible with a 40 px margin.
bool ReportPreview::findText(const QString& text, bool forward)
{
    if (text.isEmpty() || m_report.pageCount() == 0)
        return false;
    // The text items of a page in reading order.
    auto order = [this](int page) {
        const QList<PreparedItem>& items = m_report.pages[page].items;
        QList<int> idx;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].kind == PreparedItem::Kind::Text)
                idx.append(i);
        auto base = [&](int i) { return items[i].rect.top() + items[i].baseline; };
        // Items whose baselines differ by more than 0.5 mm lie on different lines; within a line
        // they go left to right, and stable_sort keeps document order for ties.
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            if (std::fabs(base(a) - base(b)) > 0.5)
                return base(a) < base(b);
            return items[a].rect.left() < items[b].rect.left();
        });
        return idx;
    };
    // Searching starts on the page shown when nothing was found yet.
    int page = m_foundPage >= 0 ? m_foundPage : m_currentPage;
    const int step = forward ? 1 : -1;
    bool started = m_foundPage < 0;
    for (; page >= 0 && page < m_report.pageCount(); page += step) {
        const QList<int> idx = order(page);
        int k = forward ? 0 : int(idx.size()) - 1;
        if (!started) {
            // Resumes one step after, or before, the previous hit on its page.
            const int at = int(idx.indexOf(m_foundItem));
            k = at + step;
            started = true;
        }
        for (; k >= 0 && k < idx.size(); k += step) {
            if (m_report.pages[page].items[idx[k]].text.contains(text, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_foundItem = idx[k];
                const QRectF r = foundRect();
                scrollTo(page, r.top());
                m_scroll->ensureVisible(m_view->pageRects()[page].left() + int(r.left() * scale()),
                                        m_view->pageRects()[page].top() + int(r.top() * scale()), 40, 40);
                m_view->update();
                return true;
            }
        }
    }
    return false;
}

QRectF ReportPreview::foundRect() const
{
    if (m_foundPage < 0 || m_foundPage >= m_report.pageCount() || m_foundItem < 0 ||
        m_foundItem >= m_report.pages[m_foundPage].items.size())
        return {};
    return m_report.pages[m_foundPage].items[m_foundItem].rect;
}

// Rebuilds the tree from the flat outline list, where each entry's level is its depth: the parents
// stack is cut back to that depth and the entry hangs under the last item left. Item data holds
// the entry's index for showOutlineItem.
void ReportPreview::fillOutline()
{
    m_outline->clear();
    QList<QTreeWidgetItem*> parents;
    for (int i = 0; i < m_report.outline.size(); ++i) {
        const PreparedOutlineItem& e = m_report.outline[i];
        while (parents.size() > e.level)
            parents.removeLast();
        auto* item = parents.isEmpty() ? new QTreeWidgetItem(m_outline) : new QTreeWidgetItem(parents.last());
        item->setText(0, e.text);
        item->setData(0, Qt::UserRole, i);
        // A level skipped in between hangs the entry on the nearest one above.
        parents.append(item);
    }
    m_outline->expandAll();
    const bool any = !m_report.outline.isEmpty();
    actOutline->setEnabled(any);
    // setChecked emits toggled only when the state changes; the explicit emit makes the panel
    // follow even when it stays the same.
    actOutline->setChecked(any);
    emit actOutline->toggled(any);
}

void ReportPreview::showOutlineItem(int index)
{
    if (index < 0 || index >= m_report.outline.size())
        return;
    const PreparedOutlineItem& e = m_report.outline[index];
    scrollTo(e.page, e.y);
}

// Goes to the page first, which updates the state and emits currentPageChanged, then scrolls
// further down by yMm converted at the current scale, leaving kGap above that point.
void ReportPreview::scrollTo(int page, double yMm)
{
    if (page < 0 || page >= m_report.pageCount())
        return;
    setCurrentPage(page);
    const QList<QRect> rects = m_view->pageRects();
    const QSignalBlocker block(m_scroll->verticalScrollBar());
    m_scroll->verticalScrollBar()->setValue(rects[page].top() + int(yMm * scale()) - kGap);
}

void ReportPreview::actPageSetupExecute()
{
    guarded([this] {
        // With no earlier choice the dialog starts from A4 with 10 mm margins, in landscape when
        // the first page is landscape.
        QPageLayout layout = m_pageSetup.value_or(QPageLayout(QPageSize(QPageSize::A4),
                                                              !m_report.pages.isEmpty() && m_report.pages.first().landscape()
                                                                  ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait,
                                                              QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        // The stored setup changes only when the dialog is accepted.
        if (choosePageSetup && choosePageSetup(layout))
            m_pageSetup = layout;
    });
}

QString ReportPreview::pageCaption() const
{
    if (m_report.pageCount() == 0)
        return QStringLiteral("Страница 0 из 0");
    return QStringLiteral("Страница %1 из %2").arg(m_currentPage + 1).arg(m_report.pageCount());
}

void ReportPreview::scrolled()
{
    // The current page is the one that fills the upper part of the view.
    const int y = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3;
    const QList<QRect> rects = m_view->pageRects();
    int page = 0;
    // A page counts once its top gap is above a third of the viewport's height; the last such page
    // wins.
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].top() - kGap <= y)
            page = i;
    if (page != m_currentPage) {
        m_currentPage = page;
        updateState();
        emit currentPageChanged(page);
    }
}

void ReportPreview::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The fitting zooms depend on the viewport's size, so they are recomputed; a fixed percentage
    // needs no new layout.
    if (m_zoomMode != ZoomMode::Percent)
        updateView();
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The same recomputation for resizes of the scroll pane itself, which the splitter makes after
    // this widget's own resize.
    if (watched == m_scroll && event->type() == QEvent::Resize && m_zoomMode != ZoomMode::Percent)
        updateView();
    return QWidget::eventFilter(watched, event);
}

void ReportPreview::updateView()
{
    const QSize s = m_view->contentSize();
    // The view is at least as wide as the viewport, so the sheets are centred in it.
    m_view->resize(std::max(s.width(), m_scroll->viewport()->width()), s.height());
    m_view->update();
    updateState();
}

void ReportPreview::updateState()
{
    const int n = m_report.pageCount();
    m_pageLabel->setText(pageCaption());
    actFirst->setEnabled(m_currentPage > 0);
    actPrior->setEnabled(m_currentPage > 0);
    actNext->setEnabled(m_currentPage + 1 < n);
    actLast->setEnabled(m_currentPage + 1 < n);
    actPrint->setEnabled(n > 0);
    actFindNext->setEnabled(n > 0);
    actFindPrior->setEnabled(n > 0);
    actSave->setEnabled(n > 0);
    // Export needs both pages and at least one exporter.
    m_exportButton->setEnabled(n > 0 && !m_exporters.empty());
}

void ReportPreview::savePrepared(const QString& fileName) const
{
    writeFileAtomically(fileName, m_report.save());
}

void ReportPreview::loadPrepared(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, f.errorString()));
    // size() reads 0 for some files (under /proc, devices, pipes): the read itself is bounded.
    const std::optional<QByteArray> bytes =
        f.size() > PreparedReport::kMaxBytes ? std::nullopt : readBounded(f, PreparedReport::kMaxBytes);
    // Both a reported size over PreparedReport::kMaxBytes and an empty result from the bounded
    // read are reported as a file too large.
    if (!bytes)
        throw ReportError(QStringLiteral("Файл \"%1\" слишком велик.").arg(fileName));
    // Parse errors are thrown again with the file name added; setReport runs only after load
    // succeeds, so a failed load keeps the current report.
    try {
        setReport(PreparedReport::load(*bytes));
    } catch (const ReportError& e) {
        throw ReportError(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, e.message()));
    }
}

void ReportPreview::exportTo(ReportExporter& exporter, const QString& fileName) const
{
    exporter.exportReport(m_report, fileName);
}

// Only ReportError and std::exception are caught; with no showError set, the error is dropped
// without a message.
void ReportPreview::guarded(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ReportError& e) {
        if (showError)
            showError(e.message());
    } catch (const std::exception& e) {
        if (showError)
            showError(QString::fromUtf8(e.what()));
    }
}

void ReportPreview::actPrintExecute()
{
    guarded([this] {
        if (m_report.pageCount() > 0 && print)
            print(m_report);
    });
}

void ReportPreview::actOpenExecute()
{
    guarded([this] {
        const QString f = chooseFile ? chooseFile(false, QStringLiteral("Подготовленные отчеты (*.qwp)"), QStringLiteral("qwp"))
                                     : QString();
        if (!f.isEmpty())
            loadPrepared(f);
    });
}

void ReportPreview::actSaveExecute()
{
    guarded([this] {
        const QString f = chooseFile ? chooseFile(true, QStringLiteral("Подготовленные отчеты (*.qwp)"), QStringLiteral("qwp"))
                                     : QString();
        if (!f.isEmpty())
            savePrepared(f);
    });
}

void ReportPreview::runExport(ReportExporter* e)
{
    guarded([this, e] {
        // The dialog offers the exporter's own filter and default suffix; cancelling exports
        // nothing.
        const QString f = chooseFile ? chooseFile(true, e->fileFilter(), e->suffix()) : QString();
        if (!f.isEmpty())
            exportTo(*e, f);
    });
}

} // namespace qw
