/*
 * Builds the form shared by extracurricular items: an editable wording memo limited to the name
 * length, and a read-only memo listing the curricula that use the item. SetData keeps the whole
 * record in Item and fills the list only for an existing item. GetData puts the typed wording and
 * the subclass's kind into Item and returns it, so fields the form does not show come back
 * unchanged.
 */
#include "planning/TfrmKrv3ExtraStudyPropBase.h"

#include "model/Krv3Reads.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "platform/db/SqlCommand.h"

#include <QPlainTextEdit>
#include <QPushButton>

TfrmKrv3ExtraStudyPropBase::TfrmKrv3ExtraStudyPropBase(QWidget* owner, std::uint8_t Kind, int UseItemType)
    : TfrmKrv3Properties(owner), m_kind(Kind), m_useItemType(UseItemType)
{
    btnOk->setText(QStringLiteral("Сохранить изменения"));
    memName = Krv3Widgets::memo(tsMain, "memName", Krv3TextLength::Name);
    memUsedList = Krv3Widgets::memo(tsMain, "memUsedList", 0);
    memUsedList->setReadOnly(true);
    addRow(QStringLiteral("Формулировка"), memName);
    addRow(QStringLiteral("Используется в следующих учебных планах"), memUsedList);
    resize(520, 400);
}

void TfrmKrv3ExtraStudyPropBase::SetData(const T3ExtraStudy& Rec)
{
    Item = Rec;
    memUsedList->clear();
    // IsNew is read here, so the caller must set it before calling SetData.
    if (IsNew)
        Item.Name.clear();
    else
        LoadUses();
    memName->setPlainText(Item.Name);
    memName->moveCursor(QTextCursor::End);
    memName->setFocus();
}

void TfrmKrv3ExtraStudyPropBase::GetData(T3ExtraStudy& Rec)
{
    Item.Name = memName->toPlainText();
    Item.Kind = m_kind;
    Rec = Item;
}

void TfrmKrv3ExtraStudyPropBase::LoadUses()
{
    QStringList lines;
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETEXTRASTUDYUSE(?id, ?itemtype)"),
        [this](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("id"), Item.ID);
            q.setParam(QStringLiteral("itemtype"), m_useItemType);
        },
        [&lines](qw::SqlCommand& q) {
            // Each row adds two lines, so the rows (A, P1) and (A, P2) give the four lines A, P1,
            // A, P2.
            lines << textField(q, "metaprogramname") << textField(q, "planname");
        });
    memUsedList->setPlainText(lines.join(QLatin1Char('\n')));
}
