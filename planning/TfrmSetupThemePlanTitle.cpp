/*
 * Edits the title-page texts of the thematic plans on four tabs, one rich edit each, all sharing
 * one action set, tool bar and popup menu. LoadTitleTexts must run before any save: it fills
 * m_read with the stored texts and m_shown with the RTF each page shows after loading. A save
 * compares each page with m_shown and hands only the changed pages that have text to
 * ThemeTitleTexts::Save, together with m_read. On success it reloads both lists, and accept closes
 * the window only after such a save. Printing fills the title-page template with the RTF the pages
 * hold now.
 */
#include "planning/TfrmSetupThemePlanTitle.h"

#include "model/TdmKrv3.h"
#include "model/TdmKrv3Reports.h"
#include "model/Krv3Widgets.h"
#include "model/TfrmKrv3Main.h"
#include "planning/TdmReports.h"
#include "planning/ThemeTitleTexts.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichEditActions.h"
#include "platform/richtext/RichEditIcons.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StoredQuestion.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

TfrmSetupThemePlanTitle::TfrmSetupThemePlanTitle(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSetupThemePlanTitle"));
    setWindowTitle(QStringLiteral("Настройка титульного листа тематических планов"));
    // Only the font family changes here; the inherited point size is kept for the dialog and its
    // children.
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
    resize(636, 424);

    reActions = new qw::RichEditActions(this);
    using RA = qw::RichEditActions;
    qw::setStandardIcons(*reActions);
    FontEdit1 = reActions->action(RA::Font);
    FontEdit1->setObjectName(QStringLiteral("FontEdit1"));
    actPrint = new QAction(qw::printIcon(), QStringLiteral("Печать"), this);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    actPrint->setToolTip(QStringLiteral("Печать документа"));
    connect(actPrint, &QAction::triggered, this, &TfrmSetupThemePlanTitle::actPrintExecute);

    // The font button follows the bullets here without a separator, as this window was designed.
    const auto sep = qw::RichEditButton::separator();
    ToolBar1 = qw::richEditToolBar(*reActions,
                                   {RA::Cut, RA::Copy, RA::Paste, sep, RA::Undo, sep,
                                    RA::Bold, RA::Italic, RA::Underline, RA::StrikeOut, sep,
                                    RA::AlignLeft, RA::AlignCenter, RA::AlignRight, RA::Bullets,
                                    FontEdit1, sep, actPrint},
                                   this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));

    PopupMenu1 = qw::editPopupMenu(*reActions, this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Pointers to the four fields let the loop create the pages in order and store each edit in
    // its own field, so the loop count of 4 must match these entries.
    qw::RichEdit** edits[] = {&reText1, &reText2, &reText3, &reText4};
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        auto* box = new QGroupBox(QStringLiteral("Текст"), page);
        box->setObjectName(QStringLiteral("GroupBox%1").arg(i + 1));
        auto* edit = new qw::RichEdit(box);
        edit->setObjectName(QStringLiteral("reText%1").arg(i + 1));
        // Lines are not wrapped, so a long line scrolls sideways in the editor instead of being
        // broken.
        edit->setLineWrapMode(QTextEdit::NoWrap);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        // Each edit captures itself, so the single popup opens at the point clicked in whichever
        // page asked for it.
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& pos) {
            reActions->updateActions();
            PopupMenu1->popup(edit->viewport()->mapToGlobal(pos));
        });
        (new QVBoxLayout(box))->addWidget(edit);
        (new QVBoxLayout(page))->addWidget(box);
        // Captions come from ThemeTitleTexts by index, so tab i is also text i when loading,
        // saving and printing.
        PageControl1->addTab(page, ThemeTitleTexts::PageCaption(i));
        *edits[i] = edit;
    }

    // okCancelButtons creates both buttons into btnSave and btnCancel; accept is overridden so
    // that a click on Save saves first.
    auto* buttons = Krv3Widgets::okCancelButtons(this, QStringLiteral("Сохранить"), btnSave, btnCancel);
    btnSave->setObjectName(QStringLiteral("btnSave"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setMenuBar(ToolBar1);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(buttons);

    // The template is built once per window, and each print fills varText1 to varText4 from the
    // edits.
    frxReport1 = ThemeTitleTexts::PreviewTemplate();
}

void TfrmSetupThemePlanTitle::LoadTitleTexts()
{
    // m_read keeps what the database held at load time; Save receives it to recognise a page that
    // another workstation changed since.
    m_read = ThemeTitleTexts::Load(*dmKrv3);
    for (int i = 0; i < ThemeTitleTexts::Count; ++i) {
        texts()[i]->clear();
        // value(i) gives an empty array when fewer than Count texts were read, so such a page just
        // stays cleared.
        if (!m_read.value(i).isEmpty())
            texts()[i]->loadRtf(m_read.value(i));
        // m_shown holds the editor's own RTF after loading, not the stored bytes, so an untouched
        // page compares equal when saved.
        m_shown[i] = texts()[i]->saveRtf();
    }
}

bool TfrmSetupThemePlanTitle::SaveTitleTexts()
{
    QList<QByteArray> out;
    // Only pages with text are written, and only those the user changed: a page left as it
    // was keeps its stored document, an emptied page its stored text.
    for (int i = 0; i < ThemeTitleTexts::Count; ++i) {
        const qw::RichEdit* edit = texts()[i];
        const QByteArray text = edit->saveRtf();
        // For example, an untouched page 2 equals m_shown[1] and goes out empty, an edited page 3
        // goes out as its RTF, and an emptied page 4 has no text and goes out empty.
        out << (edit->hasText() && text != m_shown[i] ? text : QByteArray());
    }
    QString err;
    // qw::askReplaceStored is the question Save asks about a page changed elsewhere; on failure
    // err carries the reason shown below.
    if (!ThemeTitleTexts::Save(*dmKrv3, m_read, out, qw::askReplaceStored, err)) {
        qw::Messages::error(QStringLiteral("Тексты титульного листа не сохранены: ни одна страница не записана.\r"
                                           "Текст ошибки: ") + err,
                            QStringLiteral("Ошибка"));
        return false;
    }
    // What a later save compares with: the texts as stored now and as the window shows them.
    m_read = ThemeTitleTexts::Load(*dmKrv3);
    for (int i = 0; i < ThemeTitleTexts::Count; ++i)
        m_shown[i] = texts()[i]->saveRtf();
    return true;
}

void TfrmSetupThemePlanTitle::accept()
{
    // A save the database refused keeps the window open with what was typed.
    if (SaveTitleTexts())
        QDialog::accept();
}

bool TfrmSetupThemePlanTitle::frxReport1GetValue(const QString& VarName, QVariant& Value) const
{
    for (int i = 0; i < ThemeTitleTexts::Count; ++i) {
        // Matching ignores case, and i + 1 turns the zero-based page index into the number in the
        // variable name.
        if (VarName.compare(QStringLiteral("varText%1").arg(i + 1), Qt::CaseInsensitive) == 0) {
            Value = texts()[i]->saveRtf();
            return true;
        }
    }
    // Other names are answered too (true) with an empty string, so they print blank.
    Value = QString();
    return true;
}

qw::PreparedReport TfrmSetupThemePlanTitle::PrepareReport() const
{
    // The lambda serves as the value source, so the preview shows the texts as typed, whether
    // saved or not.
    return TdmReports::PrepareWithValues(
        frxReport1, [this](const QString& name, QVariant& value) { return frxReport1GetValue(name, value); });
}

void TfrmSetupThemePlanTitle::actPrintExecute() { TdmKrv3Reports::Preview(PrepareReport(), this); }

void TfrmSetupThemePlanTitle::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Every opening starts on the first tab with its editor focused, whichever tab was active
    // before.
    PageControl1->setCurrentIndex(0);
    reText1->setFocus();
    reActions->updateActions();
}

void ShowThemePlanTitleSetup(TfrmKrv3Main& main)
{
    // The dialog lives for one use: unique_ptr deletes it once exec has ended and the function
    // returns.
    const std::unique_ptr<TfrmSetupThemePlanTitle> dlg = std::make_unique<TfrmSetupThemePlanTitle>(&main);
    // Loading before exec sets m_read and m_shown, which every save compares against.
    dlg->LoadTitleTexts();
    dlg->exec();
}
