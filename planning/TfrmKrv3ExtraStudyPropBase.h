#pragma once

#include "model/PlanningItems.h"
#include "model/TfrmKrv3Properties.h"

#include <cstdint>

class QPlainTextEdit;

// What the dialogs of an extracurricular direction and of an activity share: the wording,
// and the curricula that use the item (educational system, then plan, a line each). The
// dialog keeps the record it was given and hands it back with the wording entered.
class TfrmKrv3ExtraStudyPropBase : public TfrmKrv3Properties {
    Q_OBJECT

public:
    // Nothing to look up: the uses belong to the item and are read when it is set.
    void InitDialog() override {}
    // Copies the record in. A new item starts with no wording and no uses; an existing
    // one lists the curricula that use it (a read error goes to the caller).
    void SetData(const T3ExtraStudy& Rec);
    void GetData(T3ExtraStudy& Rec);

    QPlainTextEdit* memName;
    QPlainTextEdit* memUsedList;

protected:
    // Kind is the node kind the record gets back; UseItemType tells the uses read whether
    // the id is a direction's (1) or an activity's (2).
    TfrmKrv3ExtraStudyPropBase(QWidget* owner, std::uint8_t Kind, int UseItemType);

private:
    void LoadUses();

    T3ExtraStudy Item;
    std::uint8_t m_kind;
    int m_useItemType;
};
