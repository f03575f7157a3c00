/*
 * Runs the tree's in-place editor for one cell of a curriculum row. prepareEdit builds a hidden
 * panel under the given parent and fills its two edits from the record's parallel at column − 1.
 * setBounds places the panel over the cell, beginEdit shows it and focuses an edit, and endEdit
 * writes the typed hours back into HF and HS. Both edits share this object's event filter, which
 * hands Enter and Escape to the tree and refuses keys that would leave no number. Tree, Node and
 * Column are stored by prepareEdit and read later, so prepareEdit must come first.
 */
#include "planning/TVTCustomEditor.h"

#include "planning/PlanCalc.h"
#include "planning/TPlanSubjectItem.h"
#include "platform/ui/VirtualTree.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TVTCustomEditor::~TVTCustomEditor()
{
    // The panel lives under the tree's widget, so it is deleted here explicitly rather than left
    // to the parent.
    FreeControls();
}

void TVTCustomEditor::BuildControls(QWidget* parent)
{
    // Every control below is a child of Panel, so deleting Panel in FreeControls frees them all.
    Panel = new QWidget(parent);
    Panel->setObjectName(QStringLiteral("Panel"));
    // Kept hidden until beginEdit, so setBounds can place it before it appears.
    Panel->hide();
    Panel->setAutoFillBackground(true);
    Shape = new QFrame(Panel);
    Shape->setAutoFillBackground(true);
    Bevel = new QFrame(Panel);
    Bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Header = new QLabel(Panel);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setAlignment(Qt::AlignCenter);
    Header->setStyleSheet(QStringLiteral("background-color: palette(highlight); color: white;"));
    LabelF = new QLabel(QStringLiteral("Ф = "), Panel);
    LabelS = new QLabel(QStringLiteral("Ш = "), Panel);
    EditF = new QLineEdit(Panel);
    EditF->setObjectName(QStringLiteral("EditF"));
    EditS = new QLineEdit(Panel);
    EditS->setObjectName(QStringLiteral("EditS"));
    for (QLabel* l : {LabelF, LabelS})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLineEdit* e : {EditF, EditS}) {
        // Both edits' key presses go through eventFilter on this object.
        e->installEventFilter(this);
        e->setFixedWidth(40);
    }
    // Focus given to the panel passes on to the federal edit.
    Panel->setFocusProxy(EditF);
}

void TVTCustomEditor::FreeControls()
{
    delete Panel;   // its children with it
    // Nulling every pointer lets cancelEdit's check and a repeated FreeControls run after the
    // panel is gone.
    Panel = nullptr;
    EditF = EditS = nullptr;
    LabelF = LabelS = Header = nullptr;
    Bevel = Shape = nullptr;
}

QWidget* TVTCustomEditor::prepareEdit(qw::VirtualTree* tree, qw::TreeNode* node, int column, QWidget* parent)
{
    Tree = tree;
    Node = node;
    Column = column;
    BuildControls(parent);
    const TPlanSubjectItem& r = node->record<TPlanSubjectItem>();
    // Column 0 holds no parallel: column 1 edits index 0, column 2 index 1, and so on below
    // PlanParallels.
    const int p = column - 1;
    if (p < 0 || p >= PlanParallels)
        return nullptr;
    // A negative value means no hours set and leaves the edit empty. Example: HF 2 and HS 1.5 show
    // their short texts, and the header shows OneDecimal of 3.5.
    if (r.HF[p] < 0) {
        EditF->clear();
    } else {
        EditF->setText(PlanCalc::ShortText(r.HF[p]));
        Header->setText(PlanCalc::OneDecimal(r.HF[p] + r.HS[p]));
    }
    EditS->setText(r.HS[p] < 0 ? QString() : PlanCalc::ShortText(r.HS[p]));
    return Panel;
}

void TVTCustomEditor::setBounds(const QRect& cell)
{
    // The panel takes the cell's width but a fixed height of 70, so it can reach below the cell.
    Panel->setGeometry(cell.left(), cell.top(), cell.width(), 70);
    const QRect all(0, 0, cell.width(), 70);
    Shape->setGeometry(all);
    Bevel->setGeometry(all);
    // The layout comes from size hints: the header across the top, then two label/edit rows from y
    // 20, the second row 2 pixels below the first.
    const int headerHeight = Header->sizeHint().height();
    Header->setGeometry(0, 0, cell.width(), headerHeight);
    const int labelWidth = LabelF->sizeHint().width();
    const int editHeight = EditF->sizeHint().height();
    LabelF->setGeometry(10, 20, labelWidth, editHeight);
    EditF->move(10 + labelWidth, 20);
    LabelS->setGeometry(10, 20 + editHeight + 2, labelWidth, editHeight);
    EditS->move(10 + labelWidth, LabelS->y());
}

void TVTCustomEditor::beginEdit()
{
    Panel->show();
    if (EditF->isEnabled())
        EditF->setFocus();
    else
        EditS->setFocus();
}

bool TVTCustomEditor::endEdit()
{
    // Column is the one prepareEdit saved, so p is the same parallel index that was shown.
    TPlanSubjectItem& r = Node->record<TPlanSubjectItem>();
    const int p = Column - 1;
    // Both edits empty clears the parallel (−1 in both). One empty edit on its own stores 0.
    // Example: F empty and S "2" give HF 0 and HS 2.
    if (EditF->text().isEmpty() && EditS->text().isEmpty()) {
        r.HF[p] = -1;
        r.HS[p] = -1;
    } else {
        double f = 0;
        double s = 0;
        if (!EditF->text().isEmpty())
            PlanCalc::ParseNumber(EditF->text(), f);
        if (!EditS->text().isEmpty())
            PlanCalc::ParseNumber(EditS->text(), s);
        r.HF[p] = f;
        r.HS[p] = s;
    }
    Panel->hide();
    return true;
}

void TVTCustomEditor::cancelEdit()
{
    // Panel may already be null after FreeControls.
    if (Panel)
        Panel->hide();
}

bool TVTCustomEditor::IsFloat(const QString& Text)
{
    double v = 0;
    // Only whether the parse succeeds matters; the value is discarded.
    return PlanCalc::ParseNumber(Text, v);
}

bool TVTCustomEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Non-key events go to the default handling.
    if (!edit || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // EditKeyDown: Enter and Escape end the edit through the tree.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The tree drives the end of the edit; returning true keeps the key away from the line
        // edit.
        Tree->endEditNode();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        Tree->cancelEditNode();
        return true;
    }
    // EditKeyPress: Backspace passes; a character that would make no number is refused.
    const QString typed = key->text();
    // Backspace and keys without printable text, such as arrows, pass unchecked.
    if (key->key() == Qt::Key_Backspace || typed.isEmpty() || !typed.at(0).isPrint())
        return false;
    // The typed character is tested as if appended at the end, whatever the cursor or selection.
    // Example: "1," then "5" tests "1,5".
    if (!IsFloat(edit->text() + typed)) {
        QApplication::beep();
        return true;
    }
    return false;
}
