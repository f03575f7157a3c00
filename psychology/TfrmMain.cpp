/*
 * Runs the main window: a frameless window with its own gradient title bar that is dragged by the
 * title, a toolbar, a work area holding one view at a time, and a bottom strip with the school's
 * name. Choices flow down a chain: parallel, then ReadClasses, then class (cbKlassChange opens the
 * pupil list), then pupil (cbUchChange locates the row). Each step first calls DM->SaveQuestion,
 * and a qw::Abort from it puts the combo back to its previous choice. Every toolbar handler runs
 * inside guarded, so a cancel ends quietly and other failures reach the application's error box.
 * CurrentFrame is the view shown in pnMain; ShowView and sbCloseClick swap it, and FitToView sizes
 * and centres the window around it.
 */
#include "psychology/TfrmMain.h"

#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "psychology/TDM.h"
#include "psychology/TfrmInd.h"
#include "psychology/TfrmResultView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Set once construction ends and cleared by the destructor only if it still points at this window.
TfrmMain* frmMain = nullptr;

namespace {

const QString kTitle = QStringLiteral("ОСТРЕЛ — психологический мониторинг");

// Only 16 pixels wide: the labels that show it scale it to their width.
QPixmap strip(int height, const QColor& top, const QColor& bottom)
{
    QPixmap pm(16, height);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(pm.rect(), g);
    return pm;
}

// SP_CustomBase serves as "no icon", and the button then shows its text.
QToolButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint,
                    QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(parent->style()->standardIcon(icon));
    else
        b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setMinimumSize(26, 26);
    return b;
}

// A qw::Abort means the user cancelled and is dropped silently; other standard exceptions are
// shown; anything else propagates.
template <class F>
void guarded(F&& body)
{
    try {
        body();
    } catch (const qw::Abort&) {
    } catch (const std::exception& e) {
        qw::Application::showException(e);
    }
}

// The size the window opens with; a view that needs more widens it (FitToView).
const QSize kDesignedSize(1180, 720);

} // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kTitle);
    // These flags are read back by FormCreate to decide which title-bar buttons to show, before it
    // makes the window frameless.
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(199, 201, 206));
    setPalette(pal);
    resize(kDesignedSize);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Title bar.
    auto* title = new QWidget(this);
    title->setFixedHeight(30);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(4, 0, 4, 0);
    imTop = new QLabel(title);
    imTop->setObjectName(QStringLiteral("imTop"));
    imTop->setScaledContents(true);
    imTop->setPixmap(strip(30, QColor(92, 112, 150), QColor(48, 62, 96)));
    // The strip is not in the title layout: it is placed by hand under the caption and buttons and
    // resized by SetWindowShape.
    imTop->setGeometry(4, 0, width() - 8, 30);
    lbCaption = new QLabel(title);
    lbCaption->setObjectName(QStringLiteral("lbCaption"));
    lbCaption->setTextFormat(Qt::PlainText);
    lbCaption->setAlignment(Qt::AlignCenter);
    lbCaption->setAttribute(Qt::WA_TranslucentBackground);
    QFont cf = lbCaption->font();
    cf.setBold(true);
    cf.setPointSizeF(cf.pointSizeF() * 1.15);
    lbCaption->setFont(cf);
    lbCaption->setStyleSheet(QStringLiteral("color: white;"));
    auto* shadow = new QGraphicsDropShadowEffect(lbCaption);
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(2);
    shadow->setColor(Qt::black);
    lbCaption->setGraphicsEffect(shadow);
    btnMinimize = button(title, "btnMinimize", QString(), QStringLiteral("Свернуть"), QStyle::SP_TitleBarMinButton);
    btnRestore = button(title, "btnRestore", QString(), QStringLiteral("Развернуть"), QStyle::SP_TitleBarMaxButton);
    btnClose = button(title, "btnClose", QString(), QStringLiteral("Закрыть"), QStyle::SP_TitleBarCloseButton);
    titleLayout->addSpacing(80);
    titleLayout->addWidget(lbCaption, 1);
    titleLayout->addWidget(btnMinimize);
    titleLayout->addWidget(btnRestore);
    titleLayout->addWidget(btnClose);
    imTop->lower();
    root->addWidget(title);
    connect(btnMinimize, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    // Pressing and dragging on the strip or the caption moves the window (see eventFilter).
    imTop->installEventFilter(this);
    lbCaption->installEventFilter(this);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    root->addLayout(body, 1);
    auto side = [&](const char* name) {
        auto* f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFixedWidth(6);
        f->setFrameShape(QFrame::VLine);
        f->setFrameShadow(QFrame::Raised);
        return f;
    };
    pnLeft = side("pnLeft");
    pnRight = side("pnRight");
    body->addWidget(pnLeft);
    auto* centre = new QVBoxLayout;
    body->addLayout(centre, 1);
    body->addWidget(pnRight);

    // Toolbar.
    pn = new QWidget(this);
    pn->setObjectName(QStringLiteral("pn"));
    auto* bar = new QHBoxLayout(pn);
    bar->setContentsMargins(2, 4, 2, 4);
    // Speed buttons sit side by side as in a tool bar, the groups apart: the whole bar then
    // fits the width of a projector's 1024 pixels.
    bar->setSpacing(2);
    // The class query reads parallel 1 only, matching the one entry here.
    cbParal = new QComboBox(pn);
    cbParal->setObjectName(QStringLiteral("cbParal"));
    cbParal->setToolTip(QStringLiteral("Параллель"));
    cbParal->addItem(QStringLiteral("1-ые классы"));
    cbParal->setCurrentIndex(0);
    bar->addWidget(cbParal);
    const std::pair<const char*, std::pair<const char*, const char*>> paral[] = {
        {"sbP", {"Г", "Готовность"}},   {"sbP1", {"М", "Мотивация"}}, {"sbP2", {"Т", "Тревожность"}},
        {"sbP3", {"В", "Внимание"}},    {"sbP4", {"П", "Память"}},    {"sbP5", {"УМ", "Мышление"}},
        {"SpeedButton1", {"С", "Самооценка"}}};
    // Same order as paral; each button gets tag i+1, 1 to 7, which its click passes to sbPClick.
    QToolButton** paralButtons[] = {&sbP, &sbP1, &sbP2, &sbP3, &sbP4, &sbP5, &SpeedButton1};
    for (int i = 0; i < 7; ++i) {
        *paralButtons[i] = button(pn, paral[i].first, QString::fromUtf8(paral[i].second.first),
                                  QString::fromUtf8(paral[i].second.second));
        (*paralButtons[i])->setProperty("tag", i + 1);
        bar->addWidget(*paralButtons[i]);
    }
    bar->addSpacing(10);

    gbKlass = new QWidget(pn);
    gbKlass->setObjectName(QStringLiteral("gbKlass"));
    auto* kl = new QHBoxLayout(gbKlass);
    kl->setContentsMargins(0, 0, 0, 0);
    kl->setSpacing(0);
    cbKlass = new QComboBox(gbKlass);
    cbKlass->setObjectName(QStringLiteral("cbKlass"));
    cbKlass->setToolTip(QStringLiteral("Класс"));
    cbKlass->setMaxVisibleItems(10);
    cbKlass->setMinimumContentsLength(5);
    kl->addWidget(cbKlass);
    const std::pair<const char*, std::pair<const char*, const char*>> klass[] = {
        {"sbG", {"Г", "Готовность"}},
        {"sbB", {"М", "Мотивация"}},
        {"sbT", {"Т", "Тревожность"}},
        {"sbKlassV", {"В", "Внимание"}},
        {"sbKlassP", {"П", "Память"}},
        {"sbKlassM", {"УМ", "Мышление"}},
        {"sbKlassS", {"С", "Самооценка (Динамика)"}},
        {"sbKlassSR", {"С", "Самооценка (Распределение)"}},
        {"sbKlassIOT", {"ИОТ", "Индивидуальная образовательная траектория"}}};
    // These buttons are wired to views by the klassViews pairs below, not by their place in this
    // array.
    QToolButton** klassButtons[] = {&sbG, &sbB, &sbT, &sbKlassV, &sbKlassP, &sbKlassM, &sbKlassS, &sbKlassSR,
                                    &sbKlassIOT};
    for (int i = 0; i < 9; ++i) {
        *klassButtons[i] = button(gbKlass, klass[i].first, QString::fromUtf8(klass[i].second.first),
                                  QString::fromUtf8(klass[i].second.second));
        kl->addWidget(*klassButtons[i]);
    }
    bar->addWidget(gbKlass);
    bar->addSpacing(10);

    gbUch = new QWidget(pn);
    gbUch->setObjectName(QStringLiteral("gbUch"));
    auto* ul = new QHBoxLayout(gbUch);
    ul->setContentsMargins(0, 0, 0, 0);
    ul->setSpacing(0);
    sbFirst = button(gbUch, "sbFirst", QString(), QStringLiteral("Первая запись"), QStyle::SP_MediaSkipBackward);
    spPrev = button(gbUch, "spPrev", QString(), QStringLiteral("Предыдущая запись"), QStyle::SP_MediaSeekBackward);
    DBText1 = new QLabel(gbUch);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setTextFormat(Qt::PlainText);
    DBText1->setToolTip(QStringLiteral("Номер ученика"));
    DBText1->setMinimumWidth(24);
    DBText1->setAlignment(Qt::AlignCenter);
    cbUch = new QComboBox(gbUch);
    cbUch->setObjectName(QStringLiteral("cbUch"));
    cbUch->setToolTip(QStringLiteral("Ученик"));
    cbUch->setMaxVisibleItems(10);
    cbUch->setMinimumContentsLength(18);
    // Room for 18 letters where the screen has it; on a projector's narrow screen the bar
    // takes it down to 14.
    cbUch->setMinimumWidth(cbUch->minimumSizeHint().width() - 4 * cbUch->fontMetrics().horizontalAdvance(QLatin1Char('X')));
    sbNext = button(gbUch, "sbNext", QString(), QStringLiteral("Следующая запись"), QStyle::SP_MediaSeekForward);
    sbLast = button(gbUch, "sbLast", QString(), QStringLiteral("Последняя запись"), QStyle::SP_MediaSkipForward);
    sbInd = button(gbUch, "sbInd", QStringLiteral("Инд."), QStringLiteral("Индивидуальные данные"));
    sbSave = button(gbUch, "sbSave", QString(), QStringLiteral("Сохранить данные"), QStyle::SP_DialogSaveButton);
    // Saving starts off, as does closing the view; sbSaveClick and sbCloseClick switch them off
    // again.
    sbSave->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(sbFirst), static_cast<QWidget*>(spPrev), static_cast<QWidget*>(DBText1),
                       static_cast<QWidget*>(cbUch), static_cast<QWidget*>(sbNext), static_cast<QWidget*>(sbLast),
                       static_cast<QWidget*>(sbInd), static_cast<QWidget*>(sbSave)})
        ul->addWidget(w);
    bar->addWidget(gbUch);
    bar->addStretch();
    sbClose = button(pn, "sbClose", QString(), QStringLiteral("Закрыть результаты"), QStyle::SP_DialogCloseButton);
    sbClose->setEnabled(false);
    bar->addWidget(sbClose);
    centre->addWidget(pn);

    pnMain = new QWidget(this);
    pnMain->setObjectName(QStringLiteral("pnMain"));
    auto* work = new QVBoxLayout(pnMain);
    work->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(pnMain, 1);

    // Bottom strip with the school's name.
    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(24);
    imBottom = new QLabel(bottom);
    imBottom->setObjectName(QStringLiteral("imBottom"));
    imBottom->setScaledContents(true);
    imBottom->setPixmap(strip(24, QColor(160, 166, 178), QColor(120, 128, 142)));
    imBottom->setGeometry(4, 0, width() - 8, 24);
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(8, 0, 12, 0);
    bl->addStretch();
    lbName = new QLabel(bottom);
    lbName->setObjectName(QStringLiteral("lbName"));
    lbName->setTextFormat(Qt::PlainText);
    lbName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbName->setStyleSheet(QStringLiteral("color: white;"));
    bl->addWidget(lbName);
    root->addWidget(bottom);

    // Failures end in the application's error box here, not inside Qt's signal delivery.
    auto on = [this](auto* sender, auto signal, void (TfrmMain::*handler)()) {
        // The member pointer lets one helper run any void handler inside guarded. sbCloseClick
        // returns bool and so is connected by hand.
        connect(sender, signal, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(cbParal, &QComboBox::activated, &TfrmMain::cbParalChange);
    on(cbKlass, &QComboBox::activated, &TfrmMain::cbKlassChange);
    on(cbUch, &QComboBox::activated, &TfrmMain::cbUchChange);
    on(sbFirst, &QToolButton::clicked, &TfrmMain::sbFirstClick);
    on(spPrev, &QToolButton::clicked, &TfrmMain::spPrevClick);
    on(sbNext, &QToolButton::clicked, &TfrmMain::sbNextClick);
    on(sbLast, &QToolButton::clicked, &TfrmMain::sbLastClick);
    on(sbInd, &QToolButton::clicked, &TfrmMain::sbIndClick);
    on(sbSave, &QToolButton::clicked, &TfrmMain::sbSaveClick);
    connect(sbClose, &QToolButton::clicked, this, [this] { guarded([this] { sbCloseClick(); }); });
    for (QToolButton** b : paralButtons) {
        const int tag = (*b)->property("tag").toInt();
        // The tag is captured by value, so each button keeps its own number.
        connect(*b, &QToolButton::clicked, this, [this, tag] { guarded([&] { sbPClick(tag); }); });
    }
    using K = ResultViews::Klass;
    const std::pair<QToolButton*, K> klassViews[] = {{sbB, K::B},           {sbT, K::T},           {sbG, K::G},
                                                     {sbKlassV, K::V},      {sbKlassP, K::P},      {sbKlassM, K::M},
                                                     {sbKlassS, K::S},      {sbKlassSR, K::SR},    {sbKlassIOT, K::IOT}};
    // The init-capture copies the structured binding, which the lambda could not otherwise capture
    // here.
    for (const auto& [b, v] : klassViews)
        connect(b, &QToolButton::clicked, this, [this, v = v] { guarded([&] { OpenKlassView(v); }); });
    // After the action that met the deletion: reading the list anew in the middle of a move
    // would pull the pupil list from under it.
    if (DM)
        connect(DM, &TDM::pupilsChangedElsewhere, this, [this] { guarded([&] { PupilsChangedElsewhere(); }); },
                Qt::QueuedConnection);

    // Runs last, when every widget it touches exists.
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::FormCreate()
{
    // Border icons: system menu and minimise, no maximise, so there is no restore button.
    const Qt::WindowFlags f = windowFlags();
    // btnRestore stays hidden because the constructor's flags ask for no maximise button.
    btnClose->setVisible(f.testFlag(Qt::WindowSystemMenuHint));
    btnMinimize->setVisible(f.testFlag(Qt::WindowMinimizeButtonHint));
    btnRestore->setVisible(f.testFlag(Qt::WindowMaximizeButtonHint));
    lbCaption->setText(windowTitle());
    // From here the window draws its own frame; SetWindowShape rounds its corners.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    SetWindowShape();
    lbName->setText(DM ? DM->SchoolName : QString());
    CentreOnScreen();
    // The global pointer is set before the first class and pupil are loaded by cbParalChange.
    frmMain = this;
    cbParalChange();
}

// A window taller than the screen keeps its title bar on it: that is where it is dragged.
void TfrmMain::CentreOnScreen()
{
    // Example: on an area 740 pixels high from y 0, an 800-pixel window centred would start at −30
    // and is moved down to 0. The size is remembered so FitToView re-centres only after a change.
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    QRect window(QPoint(), size());
    window.moveCenter(area.center());
    if (window.top() < area.top())
        window.moveTop(area.top());
    move(window.topLeft());
    m_centredSize = size();
}

// The work area's layout takes the view; the close button is enabled while a view is shown.
void TfrmMain::ShowView(QWidget* frame)
{
    CurrentFrame = frame;
    pnMain->layout()->addWidget(frame);
    frame->show();
    sbClose->setEnabled(true);
    FitToView();
}

// The window has its designed size unless the view shown needs more, never more than the
// screen gives, and is centred again whenever its size changes: a view that widened it
// would otherwise push its right edge, with the close button, off the screen, and the
// window would keep that width after the view is closed. The pupil page is given the
// width of its columns side by side where the screen has it.
void TfrmMain::FitToView()
{
    // The layout is activated first, so the minimum size hint includes the view just added or
    // removed.
    layout()->activate();
    QSize want = kDesignedSize.expandedTo(minimumSizeHint());
    if (const TfrmInd* page = IndFrame())
        want.setWidth(std::max(want.width(), page->ColumnsWidth() + pnLeft->width() + pnRight->width()));
    if (const QScreen* s = screen())
        want = want.boundedTo(s->availableGeometry().size());
    if (want != size())
        resize(want);
    // The layout itself widens the window when a view's texts grow: centre that too.
    if (size() != m_centredSize)
        CentreOnScreen();
}

bool TfrmMain::event(QEvent* event)
{
    const bool done = QWidget::event(event);
    // The base class handles the event first, so the layout has settled before the window is
    // fitted; a hidden window is not resized.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        FitToView();
    return done;
}

void TfrmMain::SetWindowShape()
{
    QPainterPath path;
    // The extra pixel takes the rightmost column and bottom row into the mask; the mask has a
    // fixed size, so it is rebuilt on every resize.
    path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), 3, 3);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    // The strips stay 4 pixels in from each side and follow the window's width.
    imTop->setGeometry(4, 0, width() - 8, imTop->height());
    imBottom->setGeometry(4, 0, width() - 8, imBottom->height());
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SetWindowShape();
}

TfrmInd* TfrmMain::IndFrame() const
{
    return qobject_cast<TfrmInd*>(CurrentFrame);
}

void TfrmMain::cbParalChange()
{
    // Both bars are hidden until there is something to pick; with no classes the pupil bar stays
    // hidden.
    gbKlass->hide();
    gbUch->hide();
    ReadClasses();
    if (cbKlass->count() > 0) {
        gbKlass->show();
        cbKlass->setCurrentIndex(0);
        cbKlassChange();
    }
}

void TfrmMain::ReadClasses()
{
    // The combo is refilled without emitting its signals; each item carries the class ID, which
    // the class handlers look up with findData.
    const QSignalBlocker block(cbKlass);
    cbKlass->clear();
    if (!DM)
        return;
    // Classes in the order of the Russian alphabet ("1Ё" after "1Е", not before "1А" as
    // the bytes of the database's character set would put it).
    DM->ExecQuery(1,
                  QStringLiteral("select classes.id, classes.shortname from parallels inner join classes on "
                                 "(parallels.id = classes.parallelid) where (parallels.num = 1) order by "
                                 "classes.shortname collate PXW_CYRL, classes.shortname"),
                  false, false);
    if (DM->IBQ1.isOpen()) {
        for (DM->IBQ1.first(); !DM->IBQ1.eof(); DM->IBQ1.next())
            cbKlass->addItem(DM->IBQ1.asString(QStringLiteral("SHORTNAME")), DM->IBQ1.value(QStringLiteral("ID")));
    }
}

void TfrmMain::cbKlassChange()
{
    // Leaving the class leaves its pupil: unsaved changes are settled first.
    try {
        DM->SaveQuestion();
    } catch (const qw::Abort&) {
        // A cancelled question puts the combo back on the class the data module still holds.
        const int at = cbKlass->findData(DM->KlassID);
        const QSignalBlocker block(cbKlass);
        cbKlass->setCurrentIndex(at);
        // A new choice of parallel hid the pupil bar; the pupil stays, and so does the bar
        // with its save button.
        gbUch->setVisible(cbUch->count() > 0);
        return;
    }
    gbUch->hide();
    cbUch->clear();
    // No pupil is chosen yet, so a cancel in the first cbUchChange has nothing to return to.
    m_pupilIndex = -1;
    const QVariant id = cbKlass->currentData();
    // An empty class list leaves no ID and nothing to open.
    if (id.isNull())
        return;
    DM->KlassID = id.toInt();
    DM->KlassName = cbKlass->currentText();
    DM->OpenPupilList(DM->KlassID);
    qw::Query& list = DM->ibqSpisokKlassa;
    // Filling the list walks through every pupil, as the pupil list's scrolling does.
    for (list.first(); !list.eof(); list.next())
        cbUch->addItem(list.asString(QStringLiteral("SHORTNAME")), list.value(QStringLiteral("ID")));
    // Filling left the list at its end; it goes back to the first pupil, the one chosen next.
    if (!list.isEmpty())
        list.first();
    if (cbUch->count() > 0) {
        gbUch->show();
        cbUch->setCurrentIndex(0);
        cbUchChange();
    }
    // Runs whether or not the class has pupils.
    ShowKlassResult();
}

void TfrmMain::cbUchChange()
{
    const int index = cbUch->currentIndex();
    if (index < 0)
        return;
    // Pupils are found by their identifier: two pupils may share a short name.
    try {
        DM->SaveQuestion();
        // The question comes before the move: a cancel leaves the list on the pupil still being
        // edited.
        DM->ibqSpisokKlassa.locate(QStringLiteral("ID"), cbUch->itemData(index));
    } catch (const qw::Abort&) {
        const QSignalBlocker block(cbUch);
        // Returns the combo to the pupil last chosen successfully.
        cbUch->setCurrentIndex(m_pupilIndex);
        return;
    }
    m_pupilIndex = index;
    // The number shown is that of the row just located.
    ShowPupilNumber();
}

void TfrmMain::PupilsChangedElsewhere()
{
    if (!DM || cbKlass->currentIndex() < 0)
        return;
    // Unsaved changes of a pupil still listed are settled first, as for any class choice.
    try {
        DM->SaveQuestion();
    } catch (const qw::Abort&) {
        return;
    }
    // The shown pupil and class are recorded before the refresh so they can be found again by ID
    // or by position.
    const QVariant shown = cbUch->currentData();
    const int at = cbUch->currentIndex();
    DM->FreshView();
    // The classes too: the chosen one may be the one deleted; then the one now in its place
    // is chosen, with its first pupil.
    const int klassAt = cbKlass->currentIndex();
    ReadClasses();
    gbKlass->setVisible(cbKlass->count() > 0);
    int klass = cbKlass->findData(DM->KlassID);
    const bool klassKept = klass >= 0;
    // A deleted class is replaced by the one now at its position, clamped to the last. Example:
    // the 4th of 4 deleted leaves 3, so min(3, 2) = 2. An empty list gives −1, and cbKlassChange
    // then stops at the null ID.
    if (!klassKept)
        klass = std::min(klassAt, int(cbKlass->count()) - 1);
    {
        const QSignalBlocker block(cbKlass);
        cbKlass->setCurrentIndex(klass);
    }
    // Run explicitly because the blocked combo emitted nothing; it reopens the list and selects
    // its first pupil.
    cbKlassChange();
    int index = cbUch->findData(shown);
    if (index < 0)
        index = klassKept ? std::min(at, int(cbUch->count()) - 1) : 0;
    SelectPupil(index);
}

void TfrmMain::ShowPupilNumber()
{
    qw::Query& list = DM->ibqSpisokKlassa;
    DBText1->setText(list.isOpen() && !list.isEmpty() ? list.asString(QStringLiteral("NUM")) : QString());
}

void TfrmMain::SelectPupil(int index)
{
    // Out-of-range indices, such as Previous on the first pupil (−1), are ignored, and so is the
    // current pupil, which would otherwise ask SaveQuestion again for nothing.
    if (index < 0 || index >= cbUch->count() || index == cbUch->currentIndex())
        return;
    cbUch->setCurrentIndex(index);
    cbUchChange();
}

void TfrmMain::sbFirstClick()
{
    SelectPupil(0);
}

void TfrmMain::spPrevClick()
{
    SelectPupil(cbUch->currentIndex() - 1);
}

void TfrmMain::sbNextClick()
{
    SelectPupil(cbUch->currentIndex() + 1);
}

void TfrmMain::sbLastClick()
{
    SelectPupil(cbUch->count() - 1);
}

void TfrmMain::sbIndClick()
{
    // Another view is closed first; if its unsaved-change question is cancelled it stays, and the
    // pupil page does not open.
    if (CurrentFrame && !IndFrame()) {
        if (!sbCloseClick())
            return;
    }
    if (!CurrentFrame)
        ShowView(new TfrmInd(pnMain));
    // Runs the pupil choice again for the entry the combo shows.
    cbUchChange();
}

void TfrmMain::sbSaveClick()
{
    try {
        DM->PostRes();
    } catch (const qw::Abort&) {
        // A cancelled or refused post leaves the save button enabled.
        return;
    }
    sbSave->setEnabled(false);
}

bool TfrmMain::sbCloseClick()
{
    // With no view there is nothing to settle, so closing the window proceeds.
    if (!CurrentFrame)
        return true;
    try {
        DM->SaveQuestion();
    } catch (const qw::Abort&) {
        return false;
    }
    QWidget* frame = CurrentFrame;
    // CurrentFrame is cleared before the delete, so IndFrame() and FitToView never see the deleted
    // view.
    CurrentFrame = nullptr;
    delete frame;
    sbClose->setEnabled(false);
    sbSave->setEnabled(false);
    FitToView();
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Closing the window is refused when the unsaved-change question for the view is cancelled.
    if (sbCloseClick())
        event->accept();
    else
        event->ignore();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imTop || watched == lbCaption) {
        auto* me = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton) {
                m_dragging = true;
                // The offset between cursor and window corner is kept, so the window moves with
                // the cursor without jumping; during the drag the window is drawn at 170/255
                // opacity.
                m_dragStart = me->globalPosition().toPoint() - frameGeometry().topLeft();
                setWindowOpacity(170.0 / 255.0);
            }
            // Mouse events on the strip and caption are consumed; any others they get go on to the
            // base handler.
            return true;
        case QEvent::MouseMove:
            if (m_dragging)
                move(me->globalPosition().toPoint() - m_dragStart);
            return true;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            setWindowOpacity(1.0);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
