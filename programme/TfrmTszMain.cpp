/*
 * Runs the programme editor's main window. After connecting, it lists the chapters with their
 * paragraphs, shows the blocks of a clicked paragraph as wrapping buttons, and presents a block's
 * invariant, editable variant, recommendations, stored model report and preview on tabs. Blocks
 * owns the paragraph's blocks in button order, so a button's id is its index; m_currentBlock
 * points into Blocks, and m_modified tracks unsaved variant edits. Changing paragraph or block, or
 * closing, asks to save first. The variant can take lines from model reports through pickers, and
 * the whole programme can be printed through a preview or exported into one word-processor file.
 */
#include "programme/TfrmTszMain.h"

#include "model/Krv3Connection.h"
#include "model/TfrmLogin.h"
#include "platform/db/DbError.h"
#include "platform/db/DbRefusal.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewDialog.h"
#include "platform/report/ReportProgressWindow.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichEditActions.h"
#include "platform/richtext/RichEditIcons.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PlainText.h"
#include "programme/TdmTszData.h"
#include "programme/TdmTszReports.h"
#include "programme/TdmWordReports.h"
#include "programme/TfrmMessage.h"
#include "platform/office/Desktop.h"
#include "programme/TfrKrv3TszSubjectList.h"
#include "programme/TfrKrv3TszVeaTypes.h"
#include "programme/TszReportLines.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "programme/TfrSetupConnection.h"
#include "programme/TfrmSetupConnections.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QStandardPaths>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// The window registers itself here only if no window is set yet; the destructor clears the pointer
// only while it still points to this window.
TfrmTszMain* frmTszMain = nullptr;

namespace {

// Light colours that tell the chapters apart.
const QColor kChapterColors[] = {QColor(0xdc, 0xe8, 0xf5), QColor(0xe3, 0xf1, 0xdc), QColor(0xf6, 0xed, 0xd7),
                                 QColor(0xee, 0xe2, 0xf2), QColor(0xf5, 0xde, 0xde)};

// The navigation's designed widths and the narrowest it is laid out or dragged to.
constexpr int kChaptersWidth = 240;
constexpr int kBlocksWidth = 190;
constexpr int kChaptersMinWidth = 140;
constexpr int kBlocksMinWidth = 110;
// What the block's side needs for its widest tool bar, the preview's, to show every command
// with page numbers of two digits.
constexpr int kBlockSideWidth = 720;

// The opening widths of the chapters, the blocks and the block's side in a splitter with
// `width` pixels for its panes: the block's side keeps what its tool bars need, and the
// navigation has the rest, up to its designed widths and shared in their proportion. On a
// projector's narrower screen the navigation wraps its captions into more lines rather
// than the preview hiding its commands.
QList<int> openingSplit(int width)
{
    // Example: a splitter 900 wide gives 900 − 720 = 180, raised to the minimum of 140 + 110 =
    // 250; at 1200 wide, 480 is capped at 240 + 190 = 430.
    const int navigation = std::clamp(width - kBlockSideWidth, kChaptersMinWidth + kBlocksMinWidth,
                                      kChaptersWidth + kBlocksWidth);
    // Splits the navigation 240 : 190. For 250 pixels, the chapters get 250·240/430 = 139 and the
    // blocks 111.
    const int chapters = navigation * kChaptersWidth / (kChaptersWidth + kBlocksWidth);
    // The block's side takes the rest (650 at width 900). max keeps it from going negative on very
    // narrow widths.
    return {chapters, navigation - chapters, std::max(0, width - navigation)};
}

// Database errors are worded through the refusal text and report errors through their own message.
// Anything else falls back to what().
QString errorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const qw::DbError*>(&e))
        return qw::refusalText(*db);
    if (const auto* rep = dynamic_cast<const qw::ReportError*>(&e))
        return rep->message();
    return QString::fromUtf8(e.what());
}

// A push button whose caption wraps to the width it is given, for long block names.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Tells layouts that the height depends on the width, so a narrow column gets taller buttons.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // Measures the caption wrapped inside the padding. For example, w = 160 leaves 148 pixels
        // of text width, and the text box is never narrower than 20. The 10000 height is just a
        // bound large enough for any caption.
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, std::max(20, w - 2 * kPad), 10000),
                                                   Qt::TextWordWrap, text());
        return r.height() + 2 * kPad;
    }
    QSize sizeHint() const override { return QSize(160, heightForWidth(160)); }
    // Allows the button to shrink to one line of text plus padding.
    QSize minimumSizeHint() const override { return QSize(60, fontMetrics().height() + 2 * kPad); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // The style draws the button without its caption, because its push-button text does not
        // wrap. The text is then drawn wrapped inside the padding.
        opt.text.clear();
        p.drawControl(QStyle::CE_PushButton, opt);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect().adjusted(kPad, kPad, -kPad, -kPad), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
                   text());
    }

private:
    static constexpr int kPad = 6;
};

// Rows of the chapter list are as high as their wrapped captions at the column's width.
class WrappingRowsDelegate : public QStyledItemDelegate {
public:
    explicit WrappingRowsDelegate(QTreeWidget* tree)
        : QStyledItemDelegate(tree)
        , m_tree(tree)
    {
    }
    // Measures each row against the viewport's full width with wrapping on, so long chapter and
    // paragraph names give taller rows.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        opt.rect = QRect(0, 0, std::max(40, m_tree->viewport()->width()), 10000);
        opt.features |= QStyleOptionViewItem::WrapText;
        return QStyledItemDelegate::sizeHint(opt, index);
    }

private:
    QTreeWidget* m_tree;
};

// Lays the rows out again when the list's width changes, so the captions wrap anew.
class RelayoutOnResize : public QObject {
public:
    explicit RelayoutOnResize(QTreeWidget* tree)
        : QObject(tree)
        , m_tree(tree)
    {
        // Watches the viewport because its width is the one the delegate measures against.
        tree->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // doItemsLayout asks the delegate for new row heights at the new width.
        if (e->type() == QEvent::Resize)
            m_tree->doItemsLayout();
        // Returns false so the tree still handles the resize itself.
        return false;
    }

private:
    QTreeWidget* m_tree;
};

// A null column clears the editor instead of loading an empty RTF text.
void loadEditor(qw::RichEdit* edit, const QByteArray& rtf, bool isNull)
{
    if (isNull)
        edit->clear();
    else
        edit->loadRtf(rtf);
}

} // namespace

TfrmTszMain::TfrmTszMain(QWidget* parent)
    : QMainWindow(parent)
{
    if (!frmTszMain)
        frmTszMain = this;
    setObjectName(QStringLiteral("frmTszMain"));
    setWindowTitle(QApplication::applicationName());
    buildForm();

    // Both hooks can be replaced, so the export can run without a dialog or the desktop.
    AskExportFileName = [this](const QString& DefaultName) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в MSWord"), DefaultName,
                                            QStringLiteral("Документ RTF (*.rtf)"));
    };
    OpenExportedFile = qw::openWithDesktop;

    // FormCreate
    ClearNavigation();
    // The data module comes first, because the report module is built on it; both become the
    // globals other modules use.
    m_data = new TdmTszData(this);
    dmTszData = m_data;
    m_reports = new TdmTszReports(m_data, this);
    dmTszReports = m_reports;
    // Text typed into an empty variant takes this font.
    reVar->document()->setDefaultFont(QFont(QStringLiteral("Times New Roman"), 12));
    // Starts with no block shown, a read-only variant and the save command disabled.
    ClearBlockView();
}

TfrmTszMain::~TfrmTszMain()
{
    // FormDestroy
    Blocks.clear();
    // The pointer into Blocks is dropped along with the blocks it pointed to.
    m_currentBlock = nullptr;
    // Reports go before the data module they were built on. The database is disconnected before
    // its owner is deleted.
    delete m_reports;
    if (dmTszReports == m_reports)
        dmTszReports = nullptr;
    m_data->IBDatabase1.disconnect();
    delete m_data;
    if (dmTszData == m_data)
        dmTszData = nullptr;
    if (frmTszMain == this)
        frmTszMain = nullptr;
}

void TfrmTszMain::buildForm()
{
    QStyle* st = style();
    // Adding each action to the window lets its shortcut, such as Save, work anywhere in the
    // window.
    auto makeAction = [this](const char* name, const QString& caption, const QString& hint) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        // "short|long": the short part is the tool tip, the long one goes to the status bar.
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        // For example, "Connect|Connect to the database" gives the tool tip "Connect" and the
        // status text "Connect to the database". A hint without '|' serves as both.
        a->setToolTip(bar < 0 ? hint : hint.left(bar));
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
        addAction(a);
        return a;
    };
    actConnect = makeAction("actConnect", QStringLiteral("Подключиться"),
                            QStringLiteral("Подключение к базе данных|Выполнить подключение к базе данных"));
    actConnect->setIcon(st->standardIcon(QStyle::SP_DriveNetIcon));
    actSetupConnections = makeAction("actSetupConnections", QStringLiteral("Настроить подключения"),
                                     QStringLiteral("Настроить подключения|Настроить подключения к базам данных"));
    actSetupConnections->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    actExit = makeAction("actExit", QStringLiteral("Выход"), QStringLiteral("Выход из программы|Выход из программы"));
    actExit->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    actSaveVarData = makeAction("actSaveVarData", QStringLiteral("Сохранить вариант"), QStringLiteral("Сохранить вариант"));
    actSaveVarData->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    actSaveVarData->setShortcut(QKeySequence::Save);
    actGetReportData = makeAction("actGetReportData", QStringLiteral("Вставить данные"),
                                  QStringLiteral("Вставить данные|Вставить данные отчета"));
    actGetReportData->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    actPrintAll = makeAction("actPrintAll", QStringLiteral("Печать"), QStringLiteral("Печать документа"));
    // The printer that the preview's own print command shows.
    actPrintAll->setIcon(qw::printIcon());
    acrExportToWord = makeAction("acrExportToWord", QStringLiteral("Экспорт в MSWord"), QStringLiteral("Экспорт в MSWord"));

    // Menu.
    QMenu* mFile = menuBar()->addMenu(QStringLiteral("Файл"));
    mFile->setObjectName(QStringLiteral("mFile"));
    mFile->addAction(actConnect);
    mFile->addSeparator();
    mFile->addAction(actSetupConnections);
    mFile->addSeparator();
    mFile->addAction(actExit);
    menuBar()->addMenu(QStringLiteral("Справка"))->setObjectName(QStringLiteral("mHelp"));

    // Main tool bar.
    ToolBar1 = addToolBar(QStringLiteral("Панель инструментов"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addAction(actConnect);
    popDropPrint = new QMenu(this);
    popDropPrint->setObjectName(QStringLiteral("popDropPrint"));
    popDropPrint->addAction(actPrintAll);
    popDropPrint->addAction(acrExportToWord);
    // The drop-down's default entry is printing; exporting is reached through the arrow.
    popDropPrint->setDefaultAction(actPrintAll);
    btnPrintAll = new QToolButton(this);
    btnPrintAll->setObjectName(QStringLiteral("btnPrintAll"));
    btnPrintAll->setDefaultAction(actPrintAll);
    btnPrintAll->setMenu(popDropPrint);
    // Clicking the button prints, and the arrow opens the export menu.
    btnPrintAll->setPopupMode(QToolButton::MenuButtonPopup);
    btnPrintAll->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addWidget(btnPrintAll);

    // Navigation: chapters with their paragraphs, then the blocks of the paragraph.
    cbnChapters = new QTreeWidget;
    cbnChapters->setObjectName(QStringLiteral("cbnChapters"));
    cbnChapters->setHeaderHidden(true);
    // With no root decoration, no expanding and no indentation, chapters and paragraphs read as
    // one flat list.
    cbnChapters->setRootIsDecorated(false);
    cbnChapters->setItemsExpandable(false);
    cbnChapters->setWordWrap(true);
    cbnChapters->setTextElideMode(Qt::ElideNone);
    cbnChapters->setUniformRowHeights(false);
    // The delegate sizes rows to their wrapped captions. The relayout filter is owned by the tree
    // and updates those heights when the width changes.
    cbnChapters->setItemDelegate(new WrappingRowsDelegate(cbnChapters));
    new RelayoutOnResize(cbnChapters);
    cbnChapters->setIndentation(0);
    cbnChapters->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cbnChapters->header()->setStretchLastSection(true);
    cbnChapters->setMinimumWidth(kChaptersMinWidth);

    btgTszBlocks = new QWidget;
    btgTszBlocks->setObjectName(QStringLiteral("btgTszBlocks"));
    auto* blocksLayout = new QVBoxLayout(btgTszBlocks);
    blocksLayout->setContentsMargins(2, 2, 2, 2);
    // The stretch stays last, and the block buttons are inserted before it, so they gather at the
    // top.
    blocksLayout->addStretch(1);
    grpTszBlocks = new QButtonGroup(this);
    grpTszBlocks->setObjectName(QStringLiteral("grpTszBlocks"));
    // An exclusive group keeps at most one block checked. Each button's id is its index in Blocks.
    grpTszBlocks->setExclusive(true);
    auto* blocksScroll = new QScrollArea;
    blocksScroll->setWidget(btgTszBlocks);
    blocksScroll->setWidgetResizable(true);
    blocksScroll->setMinimumWidth(kBlocksMinWidth);
    blocksScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The block.
    stPath = new QLabel;
    stPath->setObjectName(QStringLiteral("stPath"));
    stPath->setTextFormat(Qt::PlainText);
    QFont pathFont = stPath->font();
    pathFont.setBold(true);
    stPath->setFont(pathFont);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    tsInvariant = new QWidget;
    tsInvariant->setObjectName(QStringLiteral("tsInvariant"));
    reInvar = new qw::RichEdit(tsInvariant);
    reInvar->setObjectName(QStringLiteral("reInvar"));
    // The invariant and the recommendations are shown only; the variant is the one editable text.
    reInvar->setReadOnly(true);
    (new QVBoxLayout(tsInvariant))->addWidget(reInvar);
    PageControl1->addTab(tsInvariant, QStringLiteral("Инвариант"));

    tsVariant = new QWidget;
    tsVariant->setObjectName(QStringLiteral("tsVariant"));
    auto* varLayout = new QVBoxLayout(tsVariant);
    tbVariant = new QToolBar(tsVariant);
    tbVariant->setObjectName(QStringLiteral("tbVariant"));
    reVar = new qw::RichEdit(tsVariant);
    reVar->setObjectName(QStringLiteral("reVar"));
    // This panel stays hidden until a save is cancelled over a conflict, and then shows the other
    // workstation's text beside the editor.
    pnlStored = new QWidget(tsVariant);
    pnlStored->setObjectName(QStringLiteral("pnlStored"));
    auto* storedLayout = new QVBoxLayout(pnlStored);
    storedLayout->setContentsMargins(0, 0, 0, 0);
    auto* storedHead = new QHBoxLayout;
    lbStored = new QLabel(QStringLiteral("Сохранено на другом рабочем месте (только просмотр):"), pnlStored);
    lbStored->setObjectName(QStringLiteral("lbStored"));
    lbStored->setWordWrap(true);
    btnHideStored = new QToolButton(pnlStored);
    btnHideStored->setObjectName(QStringLiteral("btnHideStored"));
    btnHideStored->setText(QStringLiteral("Скрыть"));
    storedHead->addWidget(lbStored, 1);
    storedHead->addWidget(btnHideStored);
    reStored = new qw::RichEdit(pnlStored);
    reStored->setObjectName(QStringLiteral("reStored"));
    reStored->setReadOnly(true);
    storedLayout->addLayout(storedHead);
    storedLayout->addWidget(reStored, 1);
    pnlStored->hide();
    connect(btnHideStored, &QToolButton::clicked, pnlStored, &QWidget::hide);
    auto* varSplit = new QSplitter(Qt::Horizontal, tsVariant);
    varSplit->setObjectName(QStringLiteral("splVariant"));
    // Neither side of the split can be collapsed away, so the stored text cannot vanish while it
    // is shown.
    varSplit->setChildrenCollapsible(false);
    varSplit->addWidget(reVar);
    varSplit->addWidget(pnlStored);
    varLayout->addWidget(tbVariant);
    varLayout->addWidget(varSplit, 1);
    PageControl1->addTab(tsVariant, QStringLiteral("Вариант"));

    tsReport = new QWidget;
    tsReport->setObjectName(QStringLiteral("tsReport"));
    auto* repLayout = new QVBoxLayout(tsReport);
    tbReport = new QToolBar(tsReport);
    tbReport->setObjectName(QStringLiteral("tbReport"));
    tbReport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbReport->addAction(actGetReportData);
    lbReportState = new QLabel(tsReport);
    lbReportState->setObjectName(QStringLiteral("lbReportState"));
    lbReportState->setTextFormat(Qt::PlainText);
    lbReportState->setWordWrap(true);
    lbReportState->setStyleSheet(QStringLiteral("QLabel { color: #a01010; padding: 4px; }"));
    // The red state line is shown only while there is a message about the model report.
    lbReportState->hide();
    // frxPreview2 shows the model report of the block, and frxPreview1 shows the block's own
    // preview.
    frxPreview2 = new qw::ReportPreview(tsReport);
    frxPreview2->setObjectName(QStringLiteral("frxPreview2"));
    repLayout->addWidget(tbReport);
    repLayout->addWidget(lbReportState);
    repLayout->addWidget(frxPreview2, 1);
    PageControl1->addTab(tsReport, QStringLiteral("Отчет из КОРВЕЛ"));

    tsPreview = new QWidget;
    tsPreview->setObjectName(QStringLiteral("tsPreview"));
    frxPreview1 = new qw::ReportPreview(tsPreview);
    frxPreview1->setObjectName(QStringLiteral("frxPreview1"));
    (new QVBoxLayout(tsPreview))->addWidget(frxPreview1);
    PageControl1->addTab(tsPreview, QStringLiteral("Предпросмотр блока"));

    // Narrow margins inside the pages: their tool bars keep the width for their commands.
    for (QWidget* page : {tsInvariant, tsVariant, tsReport, tsPreview})
        page->layout()->setContentsMargins(3, 3, 3, 3);

    // The RTF, PDF and HTML exports are offered in every preview of the program.
    for (qw::ReportPreview* preview : {frxPreview1, frxPreview2})
        for (const auto& exporter : PrintExporters())
            preview->addExporter(exporter);

    gbComments = new QGroupBox(QStringLiteral("Рекомендации"));
    gbComments->setObjectName(QStringLiteral("gbComments"));
    reComments = new qw::RichEdit(gbComments);
    reComments->setObjectName(QStringLiteral("reComments"));
    reComments->setReadOnly(true);
    (new QVBoxLayout(gbComments))->addWidget(reComments);

    // Formatting actions of the variant tool bar work on the focused rich edit.
    reActions = new qw::RichEditActions(this);
    tbVariant->addAction(actSaveVarData);
    tbVariant->addSeparator();
    for (auto kind : {qw::RichEditActions::Copy, qw::RichEditActions::Paste, qw::RichEditActions::Cut})
        tbVariant->addAction(reActions->action(kind));
    tbVariant->addSeparator();
    for (auto kind : {qw::RichEditActions::AlignLeft, qw::RichEditActions::AlignCenter,
                      qw::RichEditActions::AlignRight, qw::RichEditActions::Bullets})
        tbVariant->addAction(reActions->action(kind));
    tbVariant->addSeparator();
    for (auto kind : {qw::RichEditActions::Bold, qw::RichEditActions::Italic, qw::RichEditActions::Underline,
                      qw::RichEditActions::StrikeOut})
        tbVariant->addAction(reActions->action(kind));
    // The font command comes from the shared rich-edit actions and is only renamed here.
    FontEdit2 = reActions->action(qw::RichEditActions::Font);
    FontEdit2->setObjectName(QStringLiteral("FontEdit2"));
    FontEdit2->setText(QStringLiteral("Выбор шрифта"));
    tbVariant->addAction(FontEdit2);
    qw::setStandardIcons(*reActions);
    tbVariant->setIconSize(QSize(24, 24));
    tbVariant->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbVariant->addSeparator();
    // The menu is filled for each block in ShowBlock and emptied in ClearReportItems.
    dropVarReport = new QMenu(this);
    dropVarReport->setObjectName(QStringLiteral("dropVarReport"));
    btnKrv3Report = new QToolButton(tbVariant);
    btnKrv3Report->setObjectName(QStringLiteral("btnKrv3Report"));
    btnKrv3Report->setText(QStringLiteral("Вставить данные"));
    btnKrv3Report->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnKrv3Report->setMenu(dropVarReport);
    btnKrv3Report->setPopupMode(QToolButton::MenuButtonPopup);
    tbVariant->addWidget(btnKrv3Report);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(stPath);
    auto* rightSplit = new QSplitter(Qt::Vertical);
    rightSplit->addWidget(PageControl1);
    rightSplit->addWidget(gbComments);
    // Tabs and recommendations share the height 4 : 1.
    rightSplit->setStretchFactor(0, 4);
    rightSplit->setStretchFactor(1, 1);
    rightLayout->addWidget(rightSplit, 1);

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(cbnChapters);
    Splitter1->addWidget(blocksScroll);
    Splitter1->addWidget(right);
    // When the window is resized, only the block's side grows or shrinks; the navigation keeps its
    // widths.
    Splitter1->setStretchFactor(2, 1);
    setCentralWidget(Splitter1);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    resize(1200, 760);

    connect(actConnect, &QAction::triggered, this, &TfrmTszMain::actConnectExecute);
    connect(actSetupConnections, &QAction::triggered, this, &TfrmTszMain::actSetupConnectionsExecute);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actSaveVarData, &QAction::triggered, this, &TfrmTszMain::actSaveVarDataExecute);
    connect(actGetReportData, &QAction::triggered, this, &TfrmTszMain::actGetReportDataExecute);
    connect(acrExportToWord, &QAction::triggered, this, &TfrmTszMain::acrExportToWordExecute);
    connect(actPrintAll, &QAction::triggered, this, &TfrmTszMain::actPrintAllExecute);
    connect(cbnChapters, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { cbnChaptersButtonClicked(item); });
    // The id passed is the button's index in Blocks.
    connect(grpTszBlocks, &QButtonGroup::idClicked, this, &TfrmTszMain::btgTszBlocksButtonClicked);
    // Every text change, including loading and clearing, reaches reVarChange; that is why callers
    // reset the modified flag after loading.
    connect(reVar, &QTextEdit::textChanged, this, &TfrmTszMain::reVarChange);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmTszMain::PageControl1Change);
}

// ---------------------------------------------------------------- connecting

void TfrmTszMain::ReadConnectionSettings(int Kind, TConnectionData& Data, QString& ConnStr)
{
    // Fills Data with the stored settings and returns the connection string of the server
    // connection.
    ConnStr = TszSettings::read(Kind, Data);
}

void TfrmTszMain::ConnectDatabase(int Kind, qw::Database& Database)
{
    TConnectionData data;
    QString connStr;
    ReadConnectionSettings(Kind, data, connStr);
    // When no file is set, the local connection uses the default file beside the program.
    const QString localFile = !data.FileName.isEmpty()
                                  ? data.FileName
                                  : qw::AppPaths::besideProgram(TszSettings::localDefaultFile(Kind));
    try {
        if (data.UseLocal) {
            Database.setDatabaseName(localFile);
            // The local connection logs in with the credentials stored for this program and does
            // not show the login dialog.
            const Krv3Settings::Credentials local = Krv3Settings::localCredentials(TszSettings::key());
            Database.setParams({QStringLiteral("user_name=") + local.UserName,
                                QStringLiteral("password=") + local.Password, QStringLiteral("lc_ctype=WIN1251"),
                                QStringLiteral("sql_role_name=krv_role")});
        } else {
            Database.setDatabaseName(connStr);
            // The login dialog is filled with the stored server and file. Its password field
            // starts empty.
            frmLogin->lblHost->setText(data.Host);
            frmLogin->edFileName->setText(data.FileName);
            frmLogin->lePassword->clear();
            const bool ok = frmLogin->exec() == QDialog::Accepted;
            const QString password = frmLogin->lePassword->text();
            // The dialog lives on; the password does not stay in it.
            frmLogin->lePassword->clear();
            // Cancelling the login leaves the database unconnected, and the caller sees that
            // through connected().
            if (!ok)
                return;
            Database.setParams({QStringLiteral("user_name=") + frmLogin->leUserName->text(),
                                QStringLiteral("password=") + password, QStringLiteral("lc_ctype=WIN1251"),
                                QStringLiteral("sql_role_name=krv_role")});
        }
        // Failures of the connection or of the role check land in the catch below as one message.
        // The connect command is disabled only after both have passed.
        Database.connect();
        Krv3Connection::requireRole(Database);
        actConnect->setEnabled(false);
    } catch (const std::exception& e) {
        qw::Messages::error(Krv3Connection::failureText(e), QStringLiteral("Ошибка"));
    }
    // Print and export follow the connection state.
    UpdateActions();
}

void TfrmTszMain::actConnectExecute()
{
    qw::Database& db = m_data->IBDatabase1;
    ConnectDatabase(TszSettings::TszDatabase, db);
    // ConnectDatabase reports its own failures, so here only the result is checked.
    if (!db.connected())
        return;
    try {
        // Loads the whole navigation, every chapter with its paragraphs, right after connecting.
        ReloadNavigation();
    } catch (const std::exception& e) {
        // A connection whose first read fails is of no use: the user is to set it up and
        // connect again, not to face an empty window until a restart.
        ClearNavigation();
        try {
            db.disconnect();
        } catch (const std::exception&) {
            // The server may be gone; the attachment is given up all the same.
        }
        actConnect->setEnabled(true);
        UpdateActions();
        qw::Messages::error(Krv3Connection::failureText(e), QStringLiteral("Ошибка"));
    }
}

void TfrmTszMain::actSetupConnectionsExecute()
{
    TConnectionData tsz;
    QString connStr;
    // Only the settings are used here; the connection string is discarded. frmSetupConnections
    // must already exist.
    ReadConnectionSettings(TszSettings::TszDatabase, tsz, connStr);
    frmSetupConnections->frTsz->SetConnectionData(tsz);
    TConnectionData krv3;
    ReadConnectionSettings(TszSettings::Krv3Database, krv3, connStr);
    frmSetupConnections->frKrv3->SetConnectionData(krv3);
    if (frmSetupConnections->exec() != QDialog::Accepted)
        return;
    // Both databases' settings are written together, and only when the dialog is accepted.
    TszSettings::write(frmSetupConnections->frTsz->ConnectionData(), frmSetupConnections->frKrv3->ConnectionData());
}

// ---------------------------------------------------------------- navigation

void TfrmTszMain::ClearNavigation()
{
    // The paragraph item is about to be deleted along with the tree's items.
    m_paragraph = nullptr;
    cbnChapters->clear();
    for (QAbstractButton* b : grpTszBlocks->buttons()) {
        grpTszBlocks->removeButton(b);
        // Deleted at once, because this never runs from a block button's own click, unlike
        // LoadParagraphBlocks.
        delete b;
    }
    // With nothing shown there is nothing to save.
    SetModified(false);
}

void TfrmTszMain::ReloadNavigation()
{
    ClearNavigation();
    ClearBlockView();
    Blocks.clear();
    // All chapters are read first; then the paragraphs are read under each chapter.
    LoadChapters(TdmTszData::ProgramID);
    for (int i = 0; i < cbnChapters->topLevelItemCount(); ++i)
        LoadParagraphs(cbnChapters->topLevelItem(i));
}

void TfrmTszMain::LoadChapters(int ProgramID)
{
    qw::SqlCommand& q = m_data->IBSQL1;
    m_data->Read([&] {
    // IBSQL1 is shared with the other readers, so a command left open is closed before it is
    // reused.
    q.close();
    q.setSql(TdmTszData::SqlGetChapters);
    q.setParam(QStringLiteral("programid"), ProgramID);
    q.execQuery();
    int n = 0;
    while (!q.eof()) {
        const int num = q[QStringLiteral("num")].asInteger();
        const QString name = q[QStringLiteral("name")].asString();
        auto* item = new QTreeWidgetItem(cbnChapters);
        // Chapter 3 "Goals" reads "3. Goals". A number below 1 shows the name alone.
        item->setText(0, num >= 1 ? QString::number(num) + QStringLiteral(". ") + name : name);
        item->setData(0, IdRole, q[QStringLiteral("id")].asInteger());
        item->setData(0, CategoryRole, true);
        // The colours repeat in a cycle: with five colours, the sixth chapter gets the first
        // colour again.
        item->setBackground(0, kChapterColors[n++ % std::size(kChapterColors)]);
        QFont f = cbnChapters->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() + 1);
        item->setFont(0, f);
        // Chapters are enabled but not selectable; a click on them still arrives and is ignored in
        // ParaButtonClick.
        item->setFlags(Qt::ItemIsEnabled);
        q.next();
    }
    q.close();
    });
}

void TfrmTszMain::LoadParagraphs(QTreeWidgetItem* Category)
{
    if (!Category)
        return;
    qw::SqlCommand& q = m_data->IBSQL1;
    m_data->Read([&] {
    q.close();
    q.setSql(TdmTszData::SqlGetParas);
    q.setParam(QStringLiteral("chapterid"), Category->data(0, IdRole).toInt());
    q.execQuery();
    while (!q.eof()) {
        auto* item = new QTreeWidgetItem(Category);
        // Paragraphs read "fullnum. name", for example "1.2. Planned results".
        item->setText(0, q[QStringLiteral("fullnum")].asString() + QStringLiteral(". ") +
                             q[QStringLiteral("name")].asString());
        item->setData(0, IdRole, q[QStringLiteral("id")].asInteger());
        item->setData(0, CategoryRole, false);
        item->setToolTip(0, qw::plainToolTip(item->text(0)));
        QFont f = cbnChapters->font();
        f.setBold(true);
        item->setFont(0, f);
        q.next();
    }
    q.close();
    });
    // Items cannot be collapsed by the user, so the paragraphs stay visible under their chapter.
    Category->setExpanded(true);
}

void TfrmTszMain::LoadParagraphBlocks(QTreeWidgetItem* Item)
{
    ClearBlockView();
    // The view is cleared before the blocks are freed, because m_currentBlock points into Blocks.
    Blocks.clear();
    // Later: the blocks are also read again from a click of one of these buttons.
    for (QAbstractButton* b : grpTszBlocks->buttons()) {
        grpTszBlocks->removeButton(b);
        b->hide();
        // Deleting later keeps the clicked button alive until its own click handler returns. Its
        // name is cleared so a lookup of "btnBlockN" finds only the new button.
        b->setObjectName(QString());
        b->deleteLater();
    }
    // Set even when Item is null, so a later reload of the current paragraph loads nothing.
    m_paragraph = Item;
    if (!Item)
        return;

    qw::SqlCommand& q = m_data->IBSQL1;
    // A second command is needed because q is still iterating over the blocks while each block's
    // report is read.
    qw::SqlCommand& r = m_data->IBSQL2;
    m_data->Read([&] {
    q.close();
    q.setSql(TdmTszData::SqlGetBlocks);
    q.setParam(QStringLiteral("programid"), TdmTszData::ProgramID);
    q.setParam(QStringLiteral("paraid"), Item->data(0, IdRole).toInt());
    q.execQuery();
    auto* layout = static_cast<QVBoxLayout*>(btgTszBlocks->layout());
    while (!q.eof()) {
        const QString caption =
            q[QStringLiteral("fullnum")].asString() + QStringLiteral(". ") + q[QStringLiteral("name")].asString();
        // The index is taken before the push_back, so a button's id equals the position of its
        // block in Blocks.
        const int index = int(Blocks.size());
        auto* button = new WrappingButton(caption, btgTszBlocks);
        button->setObjectName(QStringLiteral("btnBlock%1").arg(index));
        button->setCheckable(true);
        button->setProperty("blockId", q[QStringLiteral("id")].asInteger());
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        button->setSizePolicy(policy);
        button->setToolTip(qw::plainToolTip(caption));
        grpTszBlocks->addButton(button, index);
        // Inserting before the last layout item keeps the stretch below the buttons.
        layout->insertWidget(layout->count() - 1, button);

        auto block = std::make_unique<TTszBlockData>();
        block->ReadRow(q);
        block->Caption = caption;
        r.close();
        r.setSql(TdmTszData::SqlGetBlockReports);
        r.setParam(QStringLiteral("blockid"), block->ID);
        r.execQuery();
        // Only the first report row is read, so each block holds at most one report from this
        // query.
        if (!r.eof()) {
            auto report = std::make_unique<TTszReportData>();
            report->ID = r[QStringLiteral("id")].asInteger();
            report->Name = r[QStringLiteral("name")].asString();
            report->FormCode = r[QStringLiteral("strnum")].asString();
            block->Reports.push_back(std::move(report));
        }
        r.close();
        Blocks.push_back(std::move(block));
        q.next();
    }
    q.close();
    });
}

void TfrmTszMain::ClearBlockView()
{
    // The current block is dropped first, so nothing below acts on it.
    SetCurrentBlock(nullptr);
    reInvar->clear();
    reVar->clear();
    reComments->clear();
    // The model-report tab stays hidden until ShowBlock decides for a block.
    PageControl1->setTabVisible(PageControl1->indexOf(tsReport), false);
    frxReport1.clear();
    frxPreview1->clear();
    stPath->clear();
    // Clearing came while the variant could still be editable, which may have set the modified
    // flag; the SetModified(false) at the end resets it.
    reVar->setReadOnly(true);
    pnlStored->hide();
    reStored->clear();
    // The insert button and its menu belong to a shown block only.
    btnKrv3Report->setEnabled(false);
    ClearReportItems();
    SetModified(false);
}

void TfrmTszMain::ShowBlock(TTszBlockData* Block)
{
    pnlStored->hide();
    reStored->clear();
    // Made editable before loading. Loading fires reVarChange and sets the modified flag, which
    // SetModified(false) then clears.
    reVar->setReadOnly(false);
    loadEditor(reInvar, Block->Invariant, Block->InvariantNull);
    loadEditor(reVar, Block->Variant, Block->VariantNull);
    loadEditor(reComments, Block->Comments, Block->CommentsNull);
    SetModified(false);
    // The model-report tab is shown unless the block has no report form.
    PageControl1->setTabVisible(PageControl1->indexOf(tsReport), !Block->NoReportForm);
    PreviewBlock(Block);
    stPath->setText(QStringLiteral("Выбранный блок: ") + Block->Caption);

    btnKrv3Report->setEnabled(false);
    btnKrv3Report->setToolTip(QStringLiteral("Вставить данные"));
    ClearReportItems();
    // The button is enabled only inside the loop, so a block without reports leaves it disabled.
    for (const auto& report : Block->Reports) {
        // A variant shown read-only (read only in part) takes no report data.
        btnKrv3Report->setEnabled(!reVar->isReadOnly());
        // The action carries the report's ID, which ReportMenuItemClick looks up in the current
        // block.
        QAction* item = dropVarReport->addAction(report->Name);
        item->setData(report->ID);
        // The button shows an action's icon text: it keeps its own caption, the menu the name.
        item->setIconText(QStringLiteral("Вставить данные"));
        item->setToolTip(qw::plainToolTip(QStringLiteral("Вставить ") + report->Name));
        connect(item, &QAction::triggered, this, [this, item] { ReportMenuItemClick(item); });
        // A click on the button itself runs the last report added.
        btnKrv3Report->setDefaultAction(item);
        btnKrv3Report->setToolTip(qw::plainToolTip(QStringLiteral("Вставить ") + report->Name));
    }
    // Only the default action, the last report added, gets the arrow icon.
    if (QAction* last = btnKrv3Report->defaultAction())
        last->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    reActions->updateActions();
    UpdateActions();
}

// The report items of the block shown before: the button holds them beside the menu,
// so clearing the menu alone would leave them alive. A deleted item leaves both.
void TfrmTszMain::ClearReportItems()
{
    // The button lets go of its action first; then the menu's actions are deleted.
    btnKrv3Report->setDefaultAction(nullptr);
    qDeleteAll(dropVarReport->actions());
}

void TfrmTszMain::PreviewBlock(TTszBlockData* Block)
{
    frxReport1.clear();
    frxPreview1->clear();
    // The block's preview is rebuilt from the database by its ID each time it is shown or saved.
    frxReport1 = m_reports->PrepareBlockPreview(Block->ID);
    frxPreview1->setReport(frxReport1);
    // Focus and page-width zoom are applied now only if the preview tab is open; otherwise
    // PageControl1Change applies them when it opens.
    if (PageControl1->currentWidget() == tsPreview) {
        frxPreview1->setFocus();
        frxPreview1->setZoomMode(qw::ReportPreview::ZoomMode::PageWidth);
    }
}

bool TfrmTszMain::AskSaveVariant()
{
    // Answering No lets the caller go on and drop the edit.
    if (!qw::Messages::askYesNo(QStringLiteral("Данные изменены, сохранить изменения?"), QStringLiteral("Запрос")))
        return true;
    // trigger runs actSaveVarDataExecute right away, so m_modified already holds the result.
    actSaveVarData->trigger();
    // A failed save leaves the variant modified: what comes next must not drop the edit.
    return !m_modified;
}

void TfrmTszMain::SetModified(bool Value)
{
    m_modified = Value;
    UpdateActions();
}

void TfrmTszMain::UpdateActions()
{
    // Saving needs an editable variant with changes.
    actSaveVarData->setEnabled(!reVar->isReadOnly() && m_modified);
    // Print and export need the programme database; m_data is tested before it is used.
    const bool connected = m_data && m_data->IBDatabase1.connected();
    actPrintAll->setEnabled(connected);
    acrExportToWord->setEnabled(connected);
}

// ---------------------------------------------------------------- events

void TfrmTszMain::cbnChaptersButtonClicked(QTreeWidgetItem* Item)
{
    // A paragraph click while the variant has unsaved changes goes ahead only if the save succeeds
    // or is declined.
    if (m_currentBlock && m_modified && !AskSaveVariant())
        return;
    ParaButtonClick(Item);
}

void TfrmTszMain::ParaButtonClick(QTreeWidgetItem* Item)
{
    // Chapter rows have no blocks of their own; a click on one changes nothing.
    if (Item && !Item->data(0, CategoryRole).toBool())
        LoadParagraphBlocks(Item);
}

void TfrmTszMain::btgTszBlocksButtonClicked(int Index)
{
    // The exclusive group has already checked the clicked button, so a failed save checks the
    // current block's button again.
    if (m_currentBlock && m_modified) {
        if (!AskSaveVariant()) {
            // Stay on the block whose edit could not be saved.
            for (size_t i = 0; i < Blocks.size(); ++i)
                if (Blocks[i].get() == m_currentBlock)
                    grpTszBlocks->button(int(i))->setChecked(true);
            return;
        }
        // Its block was deleted elsewhere: the blocks were read again, and the place clicked
        // is another block's now.
        if (!m_currentBlock)
            return;
    }
    // After a reload the index may point past the new blocks.
    if (Index < 0 || Index >= int(Blocks.size()))
        return;
    // The block is read again by paragraph ID before it is shown. If it is not found, it was
    // deleted elsewhere.
    TTszBlockData* block = Blocks[size_t(Index)].get();
    // Shown as stored now: another workstation may have saved it since the paragraph was read.
    if (!m_paragraph || !m_data->ReadBlock(m_paragraph->data(0, IdRole).toInt(), *block)) {
        BlockDeletedElsewhere(*block);
        return;
    }
    // The block becomes current before ShowBlock, so the save command and the report items refer
    // to it.
    SetCurrentBlock(block);
    ShowBlock(block);
}

void TfrmTszMain::BlockDeletedElsewhere(const TTszBlockData& Block)
{
    qw::Messages::info(qw::deletedElsewhereText({QStringLiteral("блок «%1»").arg(Block.Caption)}));
    // Reloading the paragraph clears the view, so there is no current block afterwards.
    LoadParagraphBlocks(m_paragraph);
}

void TfrmTszMain::reVarChange()
{
    // A read-only variant, for example after ClearBlockView, never counts as modified.
    if (!reVar->isReadOnly())
        SetModified(true);
}

void TfrmTszMain::PageControl1Change(int Index)
{
    // Page-width zoom is applied whenever the preview tab is opened.
    if (PageControl1->widget(Index) == tsPreview) {
        frxPreview1->setFocus();
        frxPreview1->setZoomMode(qw::ReportPreview::ZoomMode::PageWidth);
    }
}

void TfrmTszMain::showEvent(QShowEvent* e)
{
    // Laid out once, at the size the window opens with on its screen; later the user's
    // dragging stays.
    if (!m_splitPlaced) {
        m_splitPlaced = true;
        // Three panes have two handles between them. With a width of 1200 and handles 5 wide,
        // openingSplit gets 1190 and returns 240, 190 and 760.
        Splitter1->setSizes(openingSplit(width() - Splitter1->handleWidth() * (Splitter1->count() - 1)));
    }
    QMainWindow::showEvent(e);
}

void TfrmTszMain::closeEvent(QCloseEvent* e)
{
    // Closing is refused while unsaved changes remain, either because the save failed or because
    // the user cancelled.
    if (m_currentBlock && m_modified && !AskSaveVariant()) {
        e->ignore();
        return;
    }
    e->accept();
}

// ---------------------------------------------------------------- variant and block report

void TfrmTszMain::actSaveVarDataExecute()
{
    TTszBlockData* block = m_currentBlock;
    if (!block)
        return;
    // The block keeps the text as stored until the database has taken the new one, so the
    // copy in memory never differs from the row.
    const QByteArray rtf = reVar->saveRtf();
    // The edit carries the block's name, the value it holds as stored (null when VariantNull) and
    // the typed RTF, so SaveVariant can notice a text changed elsewhere since.
    qw::RowEdit edit = TdmTszData::VariantEdit(QStringLiteral("блок «%1»").arg(block->Caption),
                                               block->VariantNull ? QVariant() : QVariant(block->Variant), rtf);
    bool beside = false;
    // Called by SaveVariant only when the stored text has changed elsewhere. Yes overwrites it,
    // and No keeps the stored text.
    const auto ask = [&beside](const qw::RowEdit& e, const qw::EditedColumn& c, const QVariant& stored) {
        const QMessageBox::StandardButton answer = qw::Messages::box(
            qw::replaceQuestion(e, c, stored) +
                QStringLiteral("\r\rДа — сохранить ваш текст вместо сохранённого.\r"
                               "Нет — оставить сохранённый текст, ваши правки отбросить.\r"
                               "Отмена — ничего не сохранять и показать сохранённый текст рядом с вашим."),
            QStringLiteral("Запрос"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
            QMessageBox::Cancel);
        // Cancel, or closing the box, counts as neither answer: nothing is written, and the stored
        // text is shown beside the editor.
        beside = answer != QMessageBox::Yes && answer != QMessageBox::No;
        return answer == QMessageBox::Yes;
    };
    QString err;
    // On failure, err receives the database's explanation.
    const qw::EditOutcome outcome = m_data->SaveVariant(block->ID, edit, ask, err);
    if (outcome == qw::EditOutcome::Failed) {
        qw::Messages::error(QStringLiteral("Вариант не сохранен: в базе данных остался прежний текст, "
                                           "изменения остались в редакторе.\rДополнительные сведения:\r") +
                                err,
                            QStringLiteral("Ошибка"));
        return;
    }
    // The block's row is gone, so the paragraph is read again.
    if (outcome == qw::EditOutcome::Deleted) {
        BlockDeletedElsewhere(*block);
        return;
    }
    // What the block holds now: the text typed here, or the other workstation's.
    const qw::EditedColumn& text = edit.columns.constFirst();
    // After a save the edit's first column holds what the row holds now, typed or stored, and the
    // block's copy is set to match.
    block->VariantNull = text.value.isNull();
    block->Variant = text.value.toByteArray();
    // The preview shows the text that is stored now.
    PreviewBlock(block);
    if (beside) {
        // Nothing was written: the text typed here stays to be saved, now over the one shown.
        ShowStoredBeside(text.value);
        return;
    }
    // The editor is reloaded only when the stored text differs from what was typed (the No
    // answer), and is otherwise left as it is. Loading sets the modified flag, which is cleared
    // just below.
    if (!qw::sameStoredValue(text.value, rtf))
        loadEditor(reVar, block->Variant, block->VariantNull);
    pnlStored->hide();
    reStored->clear();
    SetModified(false);
}

void TfrmTszMain::ShowStoredBeside(const QVariant& Stored)
{
    // A null stored text is shown as an empty panel.
    if (Stored.isNull())
        reStored->clear();
    else
        reStored->loadRtf(Stored.toByteArray());
    reStored->setReadOnly(true);
    pnlStored->show();
    // Switches to the variant tab so the text beside the editor is seen.
    PageControl1->setCurrentWidget(tsVariant);
}

void TfrmTszMain::showReportState(const QString& Text)
{
    lbReportState->setText(Text);
    // An empty text hides the line.
    lbReportState->setVisible(!Text.isEmpty());
}

void TfrmTszMain::actGetReportDataExecute()
{
    // Works on the block whose button is checked, read through the group and not through
    // m_currentBlock.
    const int index = grpTszBlocks->checkedId();
    if (index < 0 || index >= int(Blocks.size()))
        return;
    TTszBlockData* block = Blocks[size_t(index)].get();
    qw::Database& model = m_reports->dbReport;
    // The model database is connected only when a report needs it.
    if (!model.connected())
        ConnectDatabase(TszSettings::Krv3Database, model);
    // A template's queries need the model: without it nothing is prepared and nothing stored.
    if (!model.connected()) {
        frxPreview2->clear();
        showReportState(QStringLiteral("Отчет не подготовлен: нет соединения с базой данных КОРВЕЛ."));
        return;
    }
    try {
        // On failure the old preview is cleared, so no report from before is mistaken for the new
        // one.
        m_reports->PrepareBlockReport(block->ReportForm);
    } catch (const std::exception& e) {
        frxPreview2->clear();
        showReportState(QStringLiteral("Отчет не подготовлен: ") + errorText(e));
        return;
    }
    showReportState(QString());
    frxPreview2->setReport(m_reports->Rep1Pages);
    // The prepared pages are saved as bytes and stored with the block, so they can be shown
    // without the model database.
    const QByteArray pages = m_reports->Rep1Pages.save();
    try {
        m_data->SetBlockReportData(block->ID, pages);
    } catch (const std::exception& e) {
        qw::Messages::error(QStringLiteral("Отчет не сохранен в базе данных.\rДополнительные сведения:\r") +
                                errorText(e),
                            QStringLiteral("Ошибка"));
        return;
    }
    // The copy in memory changes only after the database has accepted the pages.
    block->ReportData = pages;
    block->HasReportData = true;
    // The model is disconnected again once the pages are stored.
    model.disconnect();
}

// ---------------------------------------------------------------- reports from the model

void TfrmTszMain::ReportMenuItemClick(QAction* Item)
{
    TTszBlockData* block = m_currentBlock;
    // Nothing is inserted into a read-only variant or without a current block.
    if (!block || !Item || reVar->isReadOnly())
        return;
    const int id = Item->data().toInt();
    const TTszReportData* report = nullptr;
    // The report is found by the ID the menu item carries. An ID not among the block's reports
    // does nothing.
    for (const auto& r : block->Reports)
        if (r->ID == id) {
            report = r.get();
            break;
        }
    if (!report)
        return;
    qw::Database& model = m_reports->dbReport;
    if (!model.connected())
        ConnectDatabase(TszSettings::Krv3Database, model);
    if (!model.connected())
        return;
    // The form code is matched case-insensitively, so "m10" and "M10" pick the same report. Any
    // other code inserts nothing.
    const QString code = report->FormCode.toUpper();
    if (code == QLatin1String("M10"))
        InsertVeaTypeReport();
    else if (code == QLatin1String("M9"))
        InsertSubjectReport();
}

void TfrmTszMain::AppendVarLine(const TszReportLine& Line)
{
    // The line is appended through its own cursor at the end; the editor's caret is not moved.
    QTextCursor c(reVar->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat fmt;
    // Each line sets its own font, size, weight, italics and colour. Underline and strike-out are
    // turned off, so nothing carries over from the text before it.
    fmt.setFontFamilies({QStringLiteral("Times New Roman")});
    fmt.setFontPointSize(Line.Size);
    fmt.setFontWeight(Line.Bold ? QFont::Bold : QFont::Normal);
    fmt.setFontItalic(Line.Italic);
    fmt.setFontUnderline(false);
    fmt.setFontStrikeOut(false);
    fmt.setForeground(Line.Color);
    // Inside a ReportEdit this block joins the outer edit, so the whole insertion is still undone
    // in one step.
    c.beginEditBlock();
    // An empty edit takes the first line into its one empty paragraph.
    if (!reVar->document()->isEmpty())
        c.insertBlock(QTextBlockFormat(), fmt);
    // A new paragraph made after a bullet would belong to that list; it is taken out of the list
    // and its indent is reset.
    if (QTextList* list = c.currentList())
        list->remove(c.block());
    QTextBlockFormat plain = c.blockFormat();
    plain.setIndent(0);
    c.setBlockFormat(plain);
    // The block's character format also applies to an empty line, so a blank TszReportLine still
    // gets its font size.
    c.setBlockCharFormat(fmt);
    c.insertText(Line.Text, fmt);
    c.endEditBlock();
}

namespace {

// Shows the picker with Frame in it modally; true on OK.
bool runPicker(TfrmKrv3BrowseContainer* Browse, TfrKrv3Tree* Frame, const QString& Caption)
{
    // The frame goes into the dialog's panel and gets its caption before Initialize, so it fills
    // itself inside the dialog.
    Browse->Frame = Frame;
    Browse->pnl->layout()->addWidget(Frame);
    Frame->SetCaption(Caption);
    Browse->setWindowTitle(Caption);
    Frame->Initialize();
    // The tree is read after exec returns; the frame lives as long as the dialog.
    return Browse->exec() == QDialog::Accepted;
}

void caretToEnd(qw::RichEdit* Edit)
{
    // Moves the editor's own caret, which insertRtf uses, to the end and scrolls it into view.
    Edit->moveCursor(QTextCursor::End);
    Edit->ensureCursorVisible();
}

// Everything one report inserts is one edit of the text: a single undo takes it out again.
// The edit opens with the first change (Begin), so a report that adds nothing changes nothing.
class ReportEdit {
public:
    explicit ReportEdit(QTextDocument* Document) : m_document(Document) {}
    ~ReportEdit()
    {
        // Ends the edit only if Begin ever opened one.
        if (!m_cursor.isNull())
            m_cursor.endEditBlock();
    }
    ReportEdit(const ReportEdit&) = delete;
    ReportEdit& operator=(const ReportEdit&) = delete;

    void Begin()
    {
        // Later calls leave the edit that is already open, so all lines of a report share it.
        if (!m_cursor.isNull())
            return;
        m_cursor = QTextCursor(m_document);
        m_cursor.beginEditBlock();
    }

private:
    QTextDocument* m_document;
    QTextCursor m_cursor;
};

} // namespace

void TfrmTszMain::InsertVeaTypeReport()
{
    // The dialog is owned here and destroyed on every return. The frame is its child and goes with
    // it.
    auto browse = std::make_unique<TfrmKrv3BrowseContainer>(this);
    auto* frame = new TfrKrv3TszVeaTypes(browse->pnl);
    if (!runPicker(browse.get(), frame, QStringLiteral("Выбор вида УУД")))
        return;
    qw::TreeNode* node = frame->vst->focusedNode();
    // Only a focused node of the type kind counts; cancelling, or having no such focus, inserts
    // nothing.
    if (!node || node->record<T3VeaItem>().Kind != NodeKind::VeaType)
        return;
    const int typeId = node->record<T3VeaItem>().ID;
    // The edit is created before any reading, and its destructor closes the undo step after the
    // last row.
    ReportEdit edit(reVar->document());
    caretToEnd(reVar);
    m_reports->ReadModel(
        QStringLiteral("select * from KRV3_GETVEABYTYPEREPORT(?veatypeid)"),
        [typeId](qw::SqlCommand& q) { q.setParam(QStringLiteral("veatypeid"), typeId); },
        [this, &edit](qw::SqlCommand& q) {
            // The edit opens with the first row. A report without rows therefore leaves no empty
            // undo step.
            edit.Begin();
            AppendVarLine(TszReportLines::VeaTypeRow(q[QStringLiteral("itemtype")].asInteger(),
                                                     q[QStringLiteral("name")].asString(),
                                                     q[QStringLiteral("fullnum")].asString()));
        });
}

void TfrmTszMain::InsertSubjectReport()
{
    auto browse = std::make_unique<TfrmKrv3BrowseContainer>(this);
    auto* frame = new TfrKrv3TszSubjectList(browse->pnl);
    // The stage must be set before the picker runs, because subjects are read with it when a
    // system is expanded or checked.
    frame->SetEduStage(1);
    if (!runPicker(browse.get(), frame, QStringLiteral("Выбор предметов и тематических планов")))
        return;
    qw::VirtualTree* vst = frame->vst;
    ReportEdit edit(reVar->document());
    // checkedNodes may include systems and plans as well; only subjects start a section, and their
    // plans are taken below.
    for (qw::TreeNode* subject : vst->checkedNodes()) {
        if (subject->record<T3SubjectItem>().Kind != NodeKind::Subject)
            continue;
        // The record is copied because the lambda below captures it by reference while the tree
        // may load children.
        const T3SubjectItem s = subject->record<T3SubjectItem>();
        // The first subject opens the undo step that all later lines join.
        edit.Begin();
        caretToEnd(reVar);
        AppendVarLine(TszReportLines::Heading(s.Name));
        m_reports->ReadModel(
            QStringLiteral("select * from KRV3_GETSUBJECTREPORT(?subjectid)"),
            [&s](qw::SqlCommand& q) { q.setParam(QStringLiteral("subjectid"), s.ID); },
            [this](qw::SqlCommand& q) {
                AppendVarLine(TszReportLines::SubjectRow(
                    q[QStringLiteral("itemtype")].asInteger(), q[QStringLiteral("fullnum")].asString(),
                    q[QStringLiteral("name")].asString(), q[QStringLiteral("edulevelid")].asInteger()));
            });
        // Loads a subject's plans if they were never read, so the loop below sees them.
        if (subject->childrenPending())
            vst->loadChildren(subject);
        for (int i = 0; i < subject->childCount(); ++i) {
            qw::TreeNode* plan = subject->child(i);
            // Only checked plans are written, and radio buttons allow at most one under each
            // subject.
            if (!plan->isChecked())
                continue;
            const T3SubjectItem p = plan->record<T3SubjectItem>();
            AppendVarLine(TszReportLines::Heading(p.Name));
            QByteArray note;
            bool hasNote = false;
            m_reports->ReadModel(
                QStringLiteral("select * from KRV3_EX_THEMEPLAN(?themeplanid)"),
                [&p](qw::SqlCommand& q) { q.setParam(QStringLiteral("themeplanid"), p.ID); },
                [&](qw::SqlCommand& q) {
                    // Keeps the first non-null note and ignores any further rows.
                    if (hasNote || q[QStringLiteral("plannote")].isNull())
                        return;
                    hasNote = true;
                    note = q[QStringLiteral("plannote")].asBytes();
                });
            if (hasNote) {
                // The note goes in at the caret, which follows the lines added at the end;
                // it starts a paragraph of its own.
                caretToEnd(reVar);
                QTextCursor c = reVar->textCursor();
                // A non-empty last paragraph gets a new paragraph after it, so the note does not
                // run on from the heading.
                if (!c.block().text().isEmpty()) {
                    c.insertBlock();
                    reVar->setTextCursor(c);
                }
                reVar->insertRtf(note);
            }
            // All theme rows are gathered first and turned into lines together by ThemeLines.
            std::vector<TszThemeRow> themes;
            m_reports->ReadModel(
                QStringLiteral("select * from KRV_GETTHEMES(?themeplanid)"),
                [&p](qw::SqlCommand& q) { q.setParam(QStringLiteral("themeplanid"), p.ID); },
                [&themes](qw::SqlCommand& q) {
                    themes.push_back({q[QStringLiteral("parallelnum")].asInteger(), q[QStringLiteral("num")].asInteger(),
                                      q[QStringLiteral("hours")].asDouble(), q[QStringLiteral("name")].asString()});
                });
            for (const TszReportLine& line : TszReportLines::ThemeLines(themes))
                AppendVarLine(line);
            // A default line ends each plan's section with an empty paragraph.
            AppendVarLine(TszReportLine{});
        }
    }
}

// ---------------------------------------------------------------- export of the programme

void TfrmTszMain::acrExportToWordExecute()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Suggests a file in the user's documents folder; an empty answer cancels the export.
    const QString fileName = AskExportFileName(QDir(docs).filePath(QStringLiteral("Программа.rtf")));
    if (fileName.isEmpty())
        return;
    // dmWordReports must exist when the export runs.
    TdmWordReports* word = dmWordReports;
    qw::Query& q = m_data->qryRepMain;
    // What was being done when something failed, for the one message the user gets.
    QString step = QStringLiteral("не удалось прочитать программу из базы данных");
    QString error;
    bool written = false;
    // The wait window is optional; without it the export runs the same way.
    if (frmMessage)
        frmMessage->ShowOver(this);
    try {
        word->OpenSession();
        // The main report query is shared and may still be open from an earlier use.
        if (q.isOpen())
            q.close();
        m_data->StartTransaction();
        q.setParam(QStringLiteral("programid"), TdmTszData::ProgramID);
        q.open();
        // The whole programme is written in one pass from the first row of the query.
        word->WriteProgramme(q);
        q.close();
        // The reading transaction ends before the file is written, so a writing failure leaves
        // nothing open.
        m_data->Commit();
        step = QStringLiteral("не удалось записать файл ") + QDir::toNativeSeparators(fileName);
        // When CloseSession returns false, it has filled error.
        written = word->CloseSession(fileName, &error);
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    // Whatever happened, the query and its transaction end and the wait window goes.
    try {
        // Runs on success and on failure. Errors here are swallowed, so only the first failure
        // reaches the user.
        q.close();
        // A transaction still active means the reading failed before Commit.
        if (m_data->trnTszMain.active())
            m_data->trnTszMain.rollback();
    } catch (...) {
    }
    if (frmMessage)
        frmMessage->close();
    if (!written) {
        // The unwritten document is dropped so the next export starts fresh.
        word->AbandonSession();
        qw::Messages::error(QStringLiteral("Экспорт не выполнен: ") + step + QStringLiteral(".\rДополнительные сведения:\r") +
                                error,
                            QStringLiteral("Ошибка"));
        return;
    }
    // Having no opener hook is not an error. If the opener fails, the user is told where the file
    // was written.
    if (OpenExportedFile && !OpenExportedFile(fileName))
        qw::Messages::info(QStringLiteral("Документ записан в файл ") + QDir::toNativeSeparators(fileName) +
                           QStringLiteral(", но открыть его не удалось: на компьютере нет программы для "
                                          "документов этого типа. Откройте файл в текстовом процессоре."));
}

// ---------------------------------------------------------------- printing the programme

void TfrmTszMain::actPrintAllExecute()
{
    qw::PreparedReport pages;
    bool prepared = false;
    QString error;
    {
        // Some hundred pages take seconds: the wait cursor and the progress window say that
        // the programme is being prepared and how many of its blocks are done.
        qw::ReportProgressWindow progress(this);
        progress.setObjectName(QStringLiteral("frmTszProgress"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The progress starts with no known total; the first callback sets the maximum to the
        // number of blocks.
        progress.ReportStart(qw::ReportProgress::Prepare, 0);
        // The guard stops the progress window and restores the cursor even when preparing throws.
        const auto done = qScopeGuard([&progress] {
            progress.ReportStop();
            QApplication::restoreOverrideCursor();
        });
        try {
            // The callback reports how many blocks are done out of the total, and the bar follows
            // it.
            pages = m_reports->PrepareRepMain([&progress](int Block, int Blocks) {
                progress.pb->setMaximum(Blocks);
                progress.ReportProgress(Block);
            });
            prepared = true;
        } catch (const std::exception& e) {
            error = errorText(e);
        }
    }
    // By now the progress window is closed and the cursor restored, so the message or the preview
    // appears in front.
    if (!prepared) {
        qw::Messages::error(QStringLiteral("Документ не подготовлен к печати.\rДополнительные сведения:\r") + error,
                            QStringLiteral("Ошибка"));
        return;
    }
    qw::ReportPreviewDialog::showReport(pages, this, PrintExporters());
}

std::vector<std::shared_ptr<qw::ReportExporter>> TfrmTszMain::PrintExporters()
{
    std::vector<std::shared_ptr<qw::ReportExporter>> out;
    // RTF is offered only where its exporter is available; PDF and HTML are always offered.
    if (qw::RtfExporter::available())
        out.push_back(std::make_shared<qw::RtfExporter>());
    out.push_back(std::make_shared<qw::PdfExporter>());
    out.push_back(std::make_shared<qw::HtmlExporter>());
    return out;
}
