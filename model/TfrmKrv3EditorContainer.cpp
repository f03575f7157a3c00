/*
 * Hosts one tree frame in a resizable dialog and gives it a tool bar whose buttons stand for edit
 * action codes. kCodes, indexed by code, supplies each action's caption and image.
 * EditActionCaption and EditActionImage read that table, and addButton turns a code into a
 * tool-bar action that carries the code as its data. ToolButtonClick hands that code back to
 * Frame->DoEditAction. BuildToolbar needs tb and ImageList1, so it can only run after the
 * constructor, and clicks do nothing until Frame is set.
 */
#include "model/TfrmKrv3EditorContainer.h"

#include "model/Krv3Icons.h"
#include "model/TfrKrv3Tree.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TfrmKrv3EditorContainer* frmKrv3EditorContainer = nullptr;

namespace {

// One row of kCodes. When adds is true the caption is "Добавить " followed by text, otherwise it
// is text alone. image is the index passed to ImageList1, and the import and export rows use -1.
struct CodeText {
    bool adds;          // "Добавить " + the object
    const char* text;
    int image;
};

// Indexed directly by the action code, so the row order must match the code values from 0 to
// kMaxEditAction. A new code needs its row at the same position.
const CodeText kCodes[kMaxEditAction + 1] = {
    {false, "Изменить элемент", 0},
    {false, "Удалить элемент/связь", 1},
    {true, "новый предмет", 2},
    {true, "новую межпредметную программу", 25},
    {true, "новый раздел", 3},
    {true, "новый подраздел", 4},
    {true, "новую дидактическую единицу", 5},
    {true, "связи с дидактическими единицами", 6},
    {true, "связи с планируемыми результатами", 7},
    {true, "связи с фундаментальным ядром", 8},
    {true, "планируемый результат", 9},
    {true, "связи с планируемыми результатами", 7},
    {true, "связи с целями УУД", 10},
    {true, "цель УУД", 11},
    {true, "связи с УУД", 12},
    {true, "универсальное учебное действие", 13},
    {true, "связи с результатами освоения образовательной программы", 18},
    {true, "результат", 17},
    {true, "связи с результатами освоения образовательной программы", 18},
    {true, "тематический план", 15},
    {true, "учебный план", 16},
    {false, "Импорт", -1},
    {false, "Экспорт", -1},
    {false, "Импорт тематических планов", 19},
    {false, "Экспорт тематических планов", 20},
    {false, "Импорт содержания предмета", 21},
    {false, "Экспорт содержания предмета", 22},
    {false, "Импорт планируемых результатов", 23},
    {false, "Экспорт планируемых результатов", 24},
    {true, "направление внеурочной деятельности", 26},
    {true, "внеурочную деятельность", 27},
    {false, "Переместить выше", 28},
    {false, "Переместить ниже", 29},
};

} // namespace

TfrmKrv3EditorContainer::TfrmKrv3EditorContainer(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmKrv3EditorContainer"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    ImageList1 = Krv3Icons::makeEditActionList();
    tb = new QToolBar(this);
    tb->setObjectName(QStringLiteral("tb"));
    tb->setIconSize(QSize(24, 24));
    // pnl is the area for the hosted frame; its layout has no margins, so the frame fills it.
    pnl = new QWidget(this);
    pnl->setObjectName(QStringLiteral("pnl"));
    auto* pnlLayout = new QVBoxLayout(pnl);
    pnlLayout->setContentsMargins(0, 0, 0, 0);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    btnCancel = new QPushButton(QStringLiteral("Закрыть окно"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter belongs to the frame's list: it must not close the window.
    btnCancel->setAutoDefault(false);
    btnOk->setAutoDefault(false);
    // With btnOk hidden, "Закрыть окно" is the only bottom button shown, though btnOk stays
    // connected to accept.
    btnOk->hide();
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(tb, &QToolBar::actionTriggered, this, &TfrmKrv3EditorContainer::ToolButtonClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(tb);
    root->addWidget(pnl, 1);
    root->addWidget(line);
    root->addLayout(buttons);
    resize(900, 640);
}

TfrmKrv3EditorContainer::~TfrmKrv3EditorContainer()
{
    // Clears the shared pointer only when it refers to this window, so destroying another instance
    // leaves it alone.
    if (frmKrv3EditorContainer == this)
        frmKrv3EditorContainer = nullptr;
}

void TfrmKrv3EditorContainer::EditActionCaption(TEditAction Code, QString& S)
{
    // A code past the table yields the bare "Добавить " prefix. Otherwise the row decides: code 4
    // gives "Добавить новый раздел", and code 0 gives "Изменить элемент".
    if (Code > kMaxEditAction) {
        S = QStringLiteral("Добавить ");
        return;
    }
    const CodeText& c = kCodes[Code];
    S = (c.adds ? QStringLiteral("Добавить ") : QString()) + QString::fromUtf8(c.text);
}

int TfrmKrv3EditorContainer::EditActionImage(int Code)
{
    // Only the low seven bits select the row, so higher bits in Code are ignored. For example, 130
    // & 0x7F is 2, which gives image 2.
    const int code = Code & 0x7F;
    if (code > kMaxEditAction)
        return -1;
    return kCodes[code].image;
}

void TfrmKrv3EditorContainer::addButton(TEditAction code)
{
    QString hint;
    // The caption serves as both the button text and its tool tip. The code stored as data is what
    // ToolButtonClick reads back.
    EditActionCaption(code, hint);
    QAction* a = tb->addAction(ImageList1.icon(EditActionImage(code)), hint);
    a->setToolTip(hint);
    a->setData(int(code));
    a->setObjectName(QStringLiteral("tbAction%1").arg(code));
}

void TfrmKrv3EditorContainer::BuildToolbar(const TEditActions& Actions)
{
    // Buttons follow code order, not the order of Actions. After them, each behind a separator,
    // come the button for code 0 and the button for code 1; these are added whatever Actions
    // holds.
    for (int code = 0; code <= kMaxEditAction; ++code) {
        if (Actions.contains(static_cast<TEditAction>(code)))
            addButton(static_cast<TEditAction>(code));
    }
    tb->addSeparator();
    addButton(0);
    tb->addSeparator();
    addButton(1);
}

void TfrmKrv3EditorContainer::ToolButtonClick(QAction* button)
{
    // Nothing happens until Frame is set. Each action made by addButton carries its code as data.
    if (Frame && button && button->data().isValid())
        Frame->DoEditAction(static_cast<TEditAction>(button->data().toInt()));
}
