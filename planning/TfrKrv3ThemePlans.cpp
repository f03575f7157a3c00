/*
 * Builds the thematic-plans tree lazily. The first level holds the subject bands of the stage and
 * system. Expanding a node reads its children according to its Kind: a band gets its plans with
 * their hours per parallel, a plan gets its subjects, and a subject or level gets deeper levels
 * followed by didactic units with their parallels. The text, image and paint callbacks only read
 * the records filled here. Edit actions reach the focused node through DoEditAction, and opening
 * or creating a plan goes to the replaceable editor held in planEditor; afterwards the affected
 * node or band is read again.
 */
#include "planning/TfrKrv3ThemePlans.h"

#include "model/Krv3Reads.h"
#include "model/TdmKrv3.h"
#include "model/TdmXML.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3CellMarks.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"

#include <QLocale>
#include <QMessageBox>

#include <cmath>

namespace {

TPlanSubjectItem& rec(qw::TreeNode* n) { return n->record<TPlanSubjectItem>(); }
const TPlanSubjectItem& crec(qw::TreeNode* n) { return n->record<TPlanSubjectItem>(); }

// Index of the unit mark in dmKrv3->imgTree, drawn by vstAfterCellPaint.
constexpr int kMarkImage = 23;

// Until the thematic-plan editor is installed (it is created after a connect), opening a
// plan shows nothing and leaves the plan as it was read.
void NoPlanEditor(T3ThemePlan& Plan) { Q_UNUSED(Plan); }

// A function-local static, so the default editor is in place on first use whatever the order of
// static initialisation.
TfrKrv3ThemePlans::PlanEditor& planEditor()
{
    static TfrKrv3ThemePlans::PlanEditor editor = NoPlanEditor;
    return editor;
}

} // namespace

void TfrKrv3ThemePlans::SetPlanEditor(PlanEditor Editor)
{
    // An empty function is replaced by NoPlanEditor, so planEditor() can always be called without
    // throwing std::bad_function_call.
    planEditor() = Editor ? std::move(Editor) : PlanEditor(NoPlanEditor);
}

TfrKrv3ThemePlans::TfrKrv3ThemePlans(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3ThemePlans"));
    // Registers actions 19, 23 and 24, which DoEditAction turns into new plan, import and export.
    SetEditActions({19, 23, 24});
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
    vst->setOnAfterCellPaint([this](QPainter* p, qw::TreeNode* n, int c, const QRect& r,
                                    const QStyleOptionViewItem&) { vstAfterCellPaint(p, n, c, r); });
}

void TfrKrv3ThemePlans::SetupColumns()
{
    if (vst->columnCount() > 0)
        return;
    vst->addColumn(QStringLiteral("Название"), 300);
    for (int grade = 1; grade <= PlanParallels; ++grade) {
        QString numeral;
        TdmKrv3::RomanNumeral(grade, numeral);
        vst->addColumn(numeral, 40, Qt::AlignRight | Qt::AlignVCenter, grade);
    }
    vst->setImages(dmKrv3->imgTree);
}

void TfrKrv3ThemePlans::LoadFirstLevel()
{
    ShowStageColumns(EduStageID);
    vst->clear();
    const Krv3TreeBatch batch(vst);
    AddChildRows(
        nullptr,
        QStringLiteral("select * from KRV3_GETTPPLANFIRSTLEVEL(?EduStageID, ?MetaprogramID) "
                       "order by subjecttypeid, num, name"),
        [this](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("EduStageID"), EduStageID);
            q.setParam(QStringLiteral("MetaprogramID"), MetaprogramID);
        },
        [](qw::SqlCommand& q, TPlanSubjectItem& r) {
            r.ID = intField(q, "id");
            r.Num = intField(q, "num");
            r.SubjectTypeID = intField(q, "subjecttypeid");
            r.Name = textField(q, "name");
            r.SubjectID = intField(q, "subjectid");
            r.Kind = kBand;
            r.CalcType = 0;
            // Bands carry -1 hours, which never show because only plan nodes print hours.
            r.HF.fill(-1);
            r.HR.fill(-1);
            r.HS.fill(-1);
            // A band with rows below it gets an expand button; its plans are read only when it is
            // expanded.
            return intField(q, "childcount") > 0;
        });
}

void TfrKrv3ThemePlans::AddChildRows(qw::TreeNode* Node, const QString& Sql,
                                     const std::function<void(qw::SqlCommand&)>& Bind, const RowFill& Fill)
{
    Krv3ReadRows(Sql, Bind, [&](qw::SqlCommand& q) {
        // The node is created before Fill runs, so every row yields a node; Fill's result only
        // decides the expand button.
        qw::TreeNode* node = vst->addChild(Node);
        if (Fill(q, rec(node)))
            vst->setHasChildren(node, true);
    });
}

void TfrKrv3ThemePlans::ReadForChildren(qw::TreeNode* Node, int First, const QString& Sql, const ChildRead& Bind,
                                        const ChildRead& Row)
{
    // One execution of Sql per child, from index First to the last child; Bind and Row both
    // receive that child's record.
    for (int i = First; i < Node->childCount(); ++i) {
        TPlanSubjectItem& child = rec(Node->child(i));
        Krv3ReadRows(
            Sql, [&](qw::SqlCommand& q) { Bind(q, child); }, [&](qw::SqlCommand& q) { Row(q, child); });
    }
}

bool TfrKrv3ThemePlans::HasUnitMark(qw::TreeNode* Node, int Column) const
{
    const TPlanSubjectItem& r = crec(Node);
    // Only units have marks; column c looks at Formula[c - 1], so column 2 shows a mark when the
    // unit's entry for parallel II is non-empty.
    return r.Kind == kUnit && Column >= 1 && Column <= PlanParallels && !r.Formula[size_t(Column - 1)].isEmpty();
}

void TfrKrv3ThemePlans::vstAfterCellPaint(QPainter* Painter, qw::TreeNode* Node, int Column, const QRect& CellRect) const
{
    if (HasUnitMark(Node, Column) && dmKrv3)
        DrawCentredMark(Painter, CellRect, dmKrv3->imgTree.pixmap(kMarkImage));
}

void TfrKrv3ThemePlans::vstInitChildren(qw::TreeNode* Node)
{
    // A copy of the parent record: the lambdas below read its values as they were on entry, while
    // the plan branch writes the subject list through rec(Node).
    const TPlanSubjectItem parent = crec(Node);
    // A reader of the plan's subject content: the rows below the parent in its plan.
    const auto bindContent = [&](qw::SqlCommand& q) {
        q.setParam(QStringLiteral("TreeID"), parent.ID);
        q.setParam(QStringLiteral("ThemePlanID"), parent.ThemePlanID);
    };
    switch (parent.Kind) {
    case kBand:
        AddChildRows(
            Node, QStringLiteral("select * from KRV_GETTPPLANS(:ibandid)"),
            [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("ibandid"), parent.ID); },
            [&](qw::SqlCommand& q, TPlanSubjectItem& r) {
                r.ID = intField(q, "id");
                r.Name = textField(q, "name");
                r.Kind = kPlan;
                r.SubjectID = parent.ID;
                // A plan is its own ThemePlanID, and every node read below it inherits this id.
                r.ThemePlanID = r.ID;
                const int subjects = intField(q, "subjectcount");
                // Subjects is sized from the row's count before the subjects are read; a plan
                // without subjects stays a leaf.
                if (subjects > 0)
                    r.Subjects.resize(size_t(subjects));
                // Plans start at zero hours, so a parallel with no hours row prints nothing.
                r.HF.fill(0);
                r.HR.fill(0);
                r.HS.fill(0);
                return subjects > 0;
            });
        // The plans' hours per parallel, each plan read on its own.
        ReadForChildren(
            Node, 0, QStringLiteral("select * from KRV_TPGETPARALLELHOURS(:ithemeplanid)"),
            [](qw::SqlCommand& q, TPlanSubjectItem& plan) { q.setParam(QStringLiteral("ithemeplanid"), plan.ID); },
            [](qw::SqlCommand& q, TPlanSubjectItem& plan) {
                const int p = intField(q, "parallelnum");
                // Parallel numbers outside 1..PlanParallels are ignored; the hours of parallel p
                // land in HF[p - 1].
                if (p >= 1 && p <= PlanParallels)
                    plan.HF[size_t(p - 1)] = doubleField(q, "hours");
            });
        break;
    case kPlan: {
        int pos = 0;
        AddChildRows(
            Node, QStringLiteral("select * from KRV_GETTPSUBJECTS(:themeplanid)"),
            [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("themeplanid"), parent.ID); },
            [&](qw::SqlCommand& q, TPlanSubjectItem& r) {
                r.ID = intField(q, "subjectid");
                r.Name = textField(q, "subjectname");
                r.Kind = kSubject;
                r.SubjectID = r.ID;
                r.ThemePlanID = parent.ID;
                TPlanSubjectItem& plan = rec(Node);
                // Grows the list when more subjects come than subjectcount said: with a count of 2
                // and three rows, the third row resizes it to 3. Entries beyond the rows read keep
                // what they held.
                if (size_t(pos) >= plan.Subjects.size())
                    plan.Subjects.resize(size_t(pos) + 1);
                plan.Subjects[size_t(pos++)] = {r.ID, r.Name};
                return true;
            });
        break;
    }
    case kSubject:
    case kLevel2:
    case kLevel3: {
        AddChildRows(Node, QStringLiteral("select * from KRV_GETTPNEXTLEVEL(:TreeID, :ThemePlanID)"), bindContent,
                     [&](qw::SqlCommand& q, TPlanSubjectItem& r) {
                         r.ID = intField(q, "id");
                         r.Num = intField(q, "num");
                         r.Name = textField(q, "name");
                         r.SubjectID = parent.SubjectID;
                         r.ThemePlanID = parent.ThemePlanID;
                         const int type = intField(q, "nodetypeid");
                         // nodetypeid 2 and 3 map to kLevel2 and kLevel3; any other value becomes
                         // kSubject.
                         r.Kind = type == 2 ? kLevel2 : type == 3 ? kLevel3 : kSubject;
                         return intField(q, "childcount") > 0;
                     });
        // Taken after the content rows, so the parallels read below visits only the units added
        // next.
        const int first = Node->childCount();
        AddChildRows(Node, QStringLiteral("select * from KRV_GETTHEMEPLANDEITEMS(:TreeID, :ThemePlanID)"),
                     bindContent, [&](qw::SqlCommand& q, TPlanSubjectItem& r) {
                         r.ID = intField(q, "id");
                         r.Num = intField(q, "num");
                         r.EduLevelID = intField(q, "edulevelid");
                         r.Name = textField(q, "name");
                         r.Kind = kUnit;
                         r.ThemePlanID = parent.ThemePlanID;
                         r.HF.fill(-1);
                         r.HR.fill(-1);
                         r.HS.fill(-1);
                         return false;
                     });
        // In which parallels the plan's themes use each unit.
        ReadForChildren(
            Node, first, QStringLiteral("select * from KRV_GETTHEMEDEPARALLELS(:ide, :ithemeplanid)"),
            [&](qw::SqlCommand& q, TPlanSubjectItem& unit) {
                q.setParam(QStringLiteral("ide"), unit.ID);
                q.setParam(QStringLiteral("ithemeplanid"), parent.ThemePlanID);
            },
            [](qw::SqlCommand& q, TPlanSubjectItem& unit) {
                const int p = intField(q, "oparallelnum");
                if (p >= 1 && p <= PlanParallels)
                    unit.Formula[size_t(p - 1)] = QString::number(intField(q, "ocount"));
            });
        break;
    }
    default:
        break;
    }
}

QString TfrKrv3ThemePlans::HoursText(double Hours)
{
    if (Hours <= 0)
        return QString();
    if (Hours == std::floor(Hours))
        return QString::number(qint64(Hours));
    // 2.0 already printed as "2" above; 1.5 prints "1.5" with the '.' replaced by the system's
    // decimal point.
    return QString::asprintf("%.1f", Hours).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

QString TfrKrv3ThemePlans::vstGetText(qw::TreeNode* Node, int Column) const
{
    const TPlanSubjectItem& r = crec(Node);
    if (Column == 0)
        return r.Name;
    // Only plans show hours in the parallel columns; other kinds leave them empty.
    if (Column < 1 || Column > PlanParallels || r.Kind != kPlan)
        return QString();
    const size_t p = size_t(Column - 1);
    // The shown value is the sum of the three hour arrays: HF 3.5, HR 0 and HS 0 show 3.5.
    return HoursText(r.HF[p] + r.HR[p] + r.HS[p]);
}

int TfrKrv3ThemePlans::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    const TPlanSubjectItem& r = crec(Node);
    if (Column != 0)
        return -1;
    // The image follows the node's Kind; units also vary by EduLevelID and bands (kind 10) by
    // SubjectTypeID, with -1 for no image.
    switch (r.Kind) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return r.EduLevelID == 2 ? 25 : r.EduLevelID == 3 ? 26 : 4;
    case 4: return r.EduLevelID == 2 ? 27 : r.EduLevelID == 3 ? 28 : 5;
    case 5: return r.EduLevelID == 1 ? 6 : r.EduLevelID == 2 ? 29 : r.EduLevelID == 3 ? 30 : 4;
    case 8: return 7;
    case 9: return 8;
    case 10:
        switch (r.SubjectTypeID) {
        case 2: return 9;
        case 3: return 11;
        case 4: return 12;
        case 5: return 13;
        case 6: return 14;
        default: return -1;
        }
    case 12:
        switch (r.CalcType) {
        case 0: return 20;
        case 1:
            switch (r.SubjectTypeID) {
            case 2: return 19;
            case 3: return 15;
            case 4: return 16;
            case 5: return 17;
            case 6: return 18;
            default: return -1;
            }
        case 2: return 21;
        case 3: return 22;
        default: return -1;
        }
    case 27: return 24;
    default: return -1;
    }
}

qw::TreeNode* TfrKrv3ThemePlans::BandOf(qw::TreeNode* Node)
{
    // Starts at Node itself, so a band is its own band; nullptr when no node up to the root is a
    // band.
    for (qw::TreeNode* n = Node; n; n = n->parent())
        if (crec(n).Kind == kBand)
            return n;
    return nullptr;
}

void TfrKrv3ThemePlans::DoEditAction(TEditAction Code)
{
    // The base class handles the action first; the handlers below each check the focused node's
    // kind themselves.
    TfrKrv3Tree::DoEditAction(Code);
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    switch (Code) {
    case 0: OpenPlan(focused); break;
    case 1: DeletePlan(focused); break;
    case 19: NewPlan(focused); break;
    case 23: ImportPlans(focused); break;
    case 24: ExportPlans(focused); break;
    default: break;
    }
}

void TfrKrv3ThemePlans::OpenPlan(qw::TreeNode* Node)
{
    // Only a plan node with a parent band is opened.
    if (crec(Node).Kind != kPlan || !Node->parent())
        return;
    const TPlanSubjectItem& band = crec(Node->parent());
    T3ThemePlan plan;
    plan.ID = crec(Node).ID;
    plan.PlanBandID = band.ID;
    QString err;
    // The full plan is read before the editor sees it; a failed read shows the error and the
    // editor is not called.
    if (!dmKrv3->GetThemePlan(plan, err)) {
        qw::Messages::box(QStringLiteral("Не могу открыть тематический план \r\"%1\"\r%2").arg(crec(Node).Name, err),
                          QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok);
        return;
    }
    plan.IsNew = 0;
    plan.MetaprogramID = MetaprogramID;
    plan.EduStageID = 1;
    plan.SubjectID = band.SubjectID;
    plan.SubjectName = band.Name;
    planEditor()(plan);
    // The editor's copy may hold a rename the user chose not to save: the node shows the stored name.
    T3ThemePlan stored;
    stored.ID = plan.ID;
    stored.PlanBandID = band.ID;
    const bool found = dmKrv3->GetThemePlan(stored, err);
    // Three outcomes of the re-read: found takes the stored name; not found with an error keeps
    // the node as it was and only repaints it; not found without an error falls through below.
    if (found || !err.isEmpty()) {
        if (found)
            rec(Node).Name = stored.Name;
        vst->invalidateNode(Node);
        return;
    }
    // Deleted at another workstation while it was open (the editor said so): the band's plans
    // are read again.
    qw::TreeNode* bandNode = Node->parent();
    // The band's children are dropped, marked as expandable again and expanded, so its plans are
    // read anew.
    vst->resetChildren(bandNode);
    vst->setHasChildren(bandNode, true);
    vst->expandNode(bandNode);
}

void TfrKrv3ThemePlans::DeletePlan(qw::TreeNode* Node)
{
    if (crec(Node).Kind != kPlan)
        return;
    if (!qw::Messages::askYesNo(
            QStringLiteral("Вы действительно хотите удалить тематический план \r\"%1\"?").arg(crec(Node).Name)))
        return;
    T3ThemePlan plan;
    plan.ID = crec(Node).ID;
    QString err;
    // The node goes only when the database delete succeeds; otherwise the error is reported and
    // the tree is unchanged.
    if (dmKrv3->DelThemePlan(plan, err))
        vst->deleteNode(Node);
    else
        ReportError(err);
}

void TfrKrv3ThemePlans::NewPlan(qw::TreeNode* Node)
{
    qw::TreeNode* bandNode = BandOf(Node);
    // Any node under a band can start a new plan; a node outside every band does nothing.
    if (!bandNode)
        return;
    const TPlanSubjectItem& band = crec(bandNode);
    T3ThemePlan plan;
    // ID -1 with IsNew 1 marks a plan not yet stored; its default name joins a fixed prefix and
    // the band's name.
    plan.ID = -1;
    plan.MetaprogramID = MetaprogramID;
    plan.PlanBandID = band.ID;
    plan.SubjectID = band.SubjectID;
    plan.EduStageID = 1;
    plan.Name = QStringLiteral("Тематический план по предмету ") + band.Name;
    plan.IsNew = 1;
    plan.SubjectName = band.Name;
    planEditor()(plan);
    // The band reads its plans anew when it is expanded: the editor may have saved one.
    vst->resetChildren(bandNode);
    vst->setHasChildren(bandNode, true);
}

void TfrKrv3ThemePlans::ImportPlans(qw::TreeNode* Node)
{
    const std::uint8_t kind = crec(Node).Kind;
    // Import works from a band or from one of its plans, which stands for its parent band; other
    // kinds are ignored.
    qw::TreeNode* bandNode = kind == kBand ? Node : kind == kPlan ? Node->parent() : nullptr;
    if (!bandNode)
        return;
    const int bandId = crec(bandNode).ID;
    // The band's id is captured by value; the second callback drops the band's children and
    // expands it so its plans are read again.
    TdmXML::RunFromTree([bandId] { return dmXML->ImportThemePlans(bandId); },
                        [this, bandNode] {
                            vst->resetChildren(bandNode);
                            vst->setHasChildren(bandNode, true);
                            vst->expandNode(bandNode);
                        });
}

void TfrKrv3ThemePlans::ExportPlans(qw::TreeNode* Node)
{
    const TPlanSubjectItem& r = crec(Node);
    // A band passes its own id, true and 0; a plan passes its parent band's id, false and its own
    // id.
    if (r.Kind == kBand)
        dmXML->ExportThemePlans(r.ID, true, 0);
    else if (r.Kind == kPlan && Node->parent())
        dmXML->ExportThemePlans(crec(Node->parent()).ID, false, r.ID);
}

void ShowThemePlansEditor(TfrmKrv3Main& main)
{
    // The system id is taken now and captured by value; the factory builds a frame on the editor's
    // panel with stage 1 and that system.
    const int metaprogram = main.metaprogramID();
    main.ShowPlanningEditor(QStringLiteral("Тематические планы"), [metaprogram](QWidget* panel) -> TfrKrv3Tree* {
        auto* frame = new TfrKrv3ThemePlans(panel);
        frame->SetEduStageID(1);
        frame->SetMetaprogramID(metaprogram);
        return frame;
    });
}
