/*
 * Builds the rich-text note editor and runs one editing session for each call to Edit. The
 * constructor wires the shared rich-edit actions into the tool bar and the context menu, and loads
 * the print template once. Edit loads the RTF and resets the read-only state, the undo history and
 * the modified flag. It then snapshots what the editor shows and runs the dialog modally, handing
 * the text back only when it was saved and differs from that snapshot. Printing asks
 * frxReport1GetValue, through NoteGetValue, for the current note and the Title set by the last
 * Edit.
 */
#include "planning/TfrmPlanInfo.h"

#include "model/TdmKrv3Reports.h"
#include "planning/TdmReports.h"
#include "platform/report/TemplateXml.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichEditActions.h"
#include "platform/richtext/RichEditIcons.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TfrmPlanInfo* frmPlanInfo = nullptr;

TfrmPlanInfo::TfrmPlanInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPlanInfo"));
    setWindowTitle(QStringLiteral("Пояснительная записка к плану"));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(760, 560);

    // FontEdit1 is taken from the shared actions so that SetReadOnly can disable it together with
    // the text.
    reActions = new qw::RichEditActions(this);
    using RA = qw::RichEditActions;
    qw::setStandardIcons(*reActions);
    FontEdit1 = reActions->action(RA::Font);

    actPrint = new QAction(qw::printIcon(), QStringLiteral("Печать"), this);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    actPrint->setToolTip(QStringLiteral("Печать"));
    connect(actPrint, &QAction::triggered, this, &TfrmPlanInfo::actPrintExecute);

    const auto sep = qw::RichEditButton::separator();
    // The tool bar is built from this list in order, with sep marking breaks between groups, and
    // actPrint is placed last after the font button.
    ToolBar1 = qw::richEditToolBar(*reActions,
                                   {RA::Cut, RA::Copy, RA::Paste, RA::Undo, sep,
                                    RA::Bold, RA::Italic, RA::Underline, RA::StrikeOut, sep,
                                    RA::AlignLeft, RA::AlignCenter, RA::AlignRight, RA::Bullets, sep,
                                    FontEdit1, sep, actPrint},
                                   this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));

    GroupBox1 = new QGroupBox(QStringLiteral("Текст"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    reText = new qw::RichEdit(GroupBox1);
    reText->setObjectName(QStringLiteral("reText"));
    // The selection stays visible while the tool bar or a dialog has the focus.
    QPalette pal = reText->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    reText->setPalette(pal);
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(reText);

    PopupMenu1 = qw::editPopupMenu(*reActions, this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // A custom policy lets reTextContextMenu refresh the actions before it shows the shared popup.
    reText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(reText, &QWidget::customContextMenuRequested, this, &TfrmPlanInfo::reTextContextMenu);

    btnOk = new QPushButton(QStringLiteral("Сохранить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Save stays the dialog's default button, while autoDefault off keeps either button from
    // becoming the default when it gets the focus.
    btnOk->setDefault(true);
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    // accept and reject end the exec in Edit, and only Accepted can lead to the note being
    // returned.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    // The top margin is zero because the tool bar sits as the layout's menu bar along the top
    // edge.
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setMenuBar(ToolBar1);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);

    // The template is loaded once per window from resources, and every print fills it through
    // frxReport1GetValue.
    frxReport1 = qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repPlanInfo.xml"));
}

TfrmPlanInfo::~TfrmPlanInfo()
{
    if (frmPlanInfo == this)
        frmPlanInfo = nullptr;
}

void TfrmPlanInfo::SetReadOnly(bool Value)
{
    // A note read only in part stays read-only: saved, it would come back shorter.
    ReadOnly = Value || reText->isReadInPart();
    // FontEdit1 is disabled by hand, and updateActions brings the other actions in line with the
    // new state.
    reText->setReadOnly(ReadOnly);
    FontEdit1->setEnabled(!ReadOnly);
    reActions->updateActions();
}

bool TfrmPlanInfo::Edit(QByteArray& Note, const QString& Caption, const QString& PrintTitle, bool ReadOnlyNote)
{
    // The editor is cleared first so that an empty Note leaves it blank instead of showing the
    // previous note.
    reText->clear();
    setWindowTitle(Caption);
    if (!Note.isEmpty())
        reText->loadRtf(Note);
    // The title goes with the note being edited, also an empty one: a note typed into an
    // empty plan must not print under the title of a plan opened before.
    Title = PrintTitle;
    SetReadOnly(ReadOnlyNote);
    // Undo must not bring back the text of the note shown before this one.
    reText->document()->clearUndoRedoStacks();
    reText->document()->setModified(false);
    reText->moveCursor(QTextCursor::Start);
    // The snapshot is the editor's own RTF after loading, so a note the editor merely writes out
    // differently still counts as unchanged. An editor with no text snapshots as empty, so a note
    // that starts empty and is saved empty returns false.
    const QByteArray shown = reText->hasText() ? reText->saveRtf() : QByteArray();
    // Cancel, closing the window, or a read-only session (including one read only in part) returns
    // false without touching Note.
    if (exec() != QDialog::Accepted || ReadOnly)
        return false;
    // "Сохранить" on a note left as it was changes nothing: the plan is not marked changed.
    const QByteArray edited = reText->hasText() ? reText->saveRtf() : QByteArray();
    if (edited == shown)
        return false;
    // For example, a stored note whose text the user deleted gives an empty edited value, which
    // differs from shown, so Note becomes empty and true is returned.
    Note = edited;
    return true;
}

bool TfrmPlanInfo::NoteGetValue(const QVariant& Note, const QString& PrintTitle, const QString& VarName,
                                QVariant& Value)
{
    // Names compare case-insensitively, so RETEXT also matches, and the note goes to the report
    // exactly as the caller passed it.
    if (VarName.compare(QLatin1String("retext"), Qt::CaseInsensitive) == 0) {
        Value = Note;
        return true;
    }
    if (VarName.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0) {
        Value = PrintTitle;
        return true;
    }
    // false tells the caller that the name was not answered, and Value is left as it was.
    return false;
}

bool TfrmPlanInfo::frxReport1GetValue(const QString& VarName, QVariant& Value) const
{
    const bool note = VarName.compare(QLatin1String("retext"), Qt::CaseInsensitive) == 0;
    // RTF is produced only for retext; for any other name NoteGetValue ignores Note, so an empty
    // QVariant is passed.
    return NoteGetValue(note ? QVariant(reText->saveRtf()) : QVariant(), Title, VarName, Value);
}

qw::PreparedReport TfrmPlanInfo::PrepareReport() const
{
    // The lambda serves as the report's value source, so the print reads the editor's current
    // text, saved or not.
    return TdmReports::PrepareWithValues(
        frxReport1, [this](const QString& name, QVariant& value) { return frxReport1GetValue(name, value); });
}

void TfrmPlanInfo::actPrintExecute()
{
    TdmKrv3Reports::Preview(PrepareReport(), this);
}

void TfrmPlanInfo::showEvent(QShowEvent* e)
{
    // The focus and the action refresh come after the base show on every opening, so the buttons
    // reflect the newly loaded note.
    QDialog::showEvent(e);
    reText->setFocus();
    reActions->updateActions();
}

void TfrmPlanInfo::reTextContextMenu(const QPoint& pos)
{
    reActions->updateActions();
    // For a scroll area the requested position is in viewport coordinates, so it is mapped to the
    // screen through the viewport.
    PopupMenu1->popup(reText->viewport()->mapToGlobal(pos));
}
