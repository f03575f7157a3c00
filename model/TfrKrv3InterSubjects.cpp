#include "model/TfrKrv3InterSubjects.h"

#include "model/Krv3Reads.h"
#include "model/StoredItemEdit.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3InterSubjectProp.h"
#include "model/TreeEditRunner.h"
#include "platform/db/SqlCommand.h"

#include <QLineEdit>
#include <algorithm>
#include <memory>

namespace {

const QString kFirstLevel = QStringLiteral("select * from KRV3_GETINTRSUBJECTFIRSTLEVEL(?edustageid)");

// How a question or message names a programme.
const QString kWhat = QStringLiteral("межпредметная программа");

// Every didactic unit of a programme has the one picture, whatever its level.
constexpr int kProgrammeUnitImage = 13;

} // namespace

TfrKrv3InterSubjects::TfrKrv3InterSubjects(QWidget* owner) : TfrKrv3Subjects(owner)
{
    setObjectName(QStringLiteral("frKrv3InterSubjects"));
    SetEditActions({3, 4, 5, 6, 7, 8, 25});
}

void TfrKrv3InterSubjects::LoadFirstLevel()
{
    LoadTopLevel(kFirstLevel, [](qw::SqlCommand&) {},
                 [&](qw::SqlCommand& q) { return readFirstLevelProgramme(q, EduStageID); });
}

int TfrKrv3InterSubjects::vstGetImageIndex(qw::TreeNode* Node, int Column)
{
    const int image = TfrKrv3Subjects::vstGetImageIndex(Node, Column);
    if (Column == 0 && Node->record<T3SubjectItem>().Kind == NodeKind::DE)
        return kProgrammeUnitImage;
    return image;
}

void TfrKrv3InterSubjects::DoEditAction(TEditAction Code)
{
    // Sections, units, links, deleting and importing are the subjects tree's; a
    // programme itself is edited and created here.
    TfrKrv3Subjects::DoEditAction(Code);
    if (Code == 0) {
        qw::TreeNode* focused = vst->focusedNode();
        if (focused && focused->record<T3SubjectItem>().Kind == NodeKind::InterSubject)
            EditInterSubject(false);
    } else if (Code == 3) {
        EditInterSubject(true);
    }
}

void TfrKrv3InterSubjects::EditInterSubject(bool IsNew)
{
    qw::TreeNode* focused = IsNew ? nullptr : vst->focusedNode();
    if (!IsNew && (!focused || focused->record<T3SubjectItem>().Kind != NodeKind::InterSubject))
        return;

    StoredItemEdit<T3SubjectItem> stored(this, kWhat);
    T3SubjectItem local;
    if (IsNew) {
        local.EduStage = 1;
        local.EduLevelID = 1;
        local.EduLevelName = QStringLiteral("Федеральный");
        local.Kind = NodeKind::InterSubject;
    } else {
        local = focused->record<T3SubjectItem>();
        // The programme opens as stored now, as the other items of the tree do.
        if (!stored.Reread(focused, local, &TdmKrv3::ReadSubject))
            return;
    }
    local.IsNew = IsNew ? 1 : 0;

    auto dlg = std::make_unique<TfrmKrv3InterSubjectProp>(this);
    dlg->leName->setFocus();
    dlg->SetItem(local);
    TreeEditSpec<T3SubjectItem> spec{IsNew, focused, dlg.get()};
    spec.Take = [&dlg](T3SubjectItem& r) {
        r = dlg->Item;
        return true;
    };
    if (IsNew) {
        spec.Write = [](T3SubjectItem& r, QString& err) { return dmKrv3->CreateInterSubject(r, err); };
        spec.Show = [this](const T3SubjectItem& r) {
            // The programme exists now with the number the database gave it (after the last
            // stored one, which may be one this tree does not show yet).
            T3SubjectItem shown = r;
            shown.IsNew = 0;
            Krv3ReadRows(QStringLiteral("select num from KRV3_EDUTREE where id = ?id"),
                         [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("id"), shown.ID); },
                         [&](qw::SqlCommand& q) { shown.Num = intField(q, "num"); });
            qw::TreeNode* n = AddNode(nullptr, shown, false);
            vst->setFocusedNode(n);
            return n;
        };
    } else {
        spec.Write = stored.Write(local, &TdmKrv3::EditSubject);
        spec.Gone = stored.Gone();
    }
    RunTreeEdit(this, spec, local);
    if (!IsNew)
        stored.DropIfDeleted(focused);
}
