/*
 * Previews the plans of a theme-plan file as a check-box tree and records which plans the user
 * ticks. SetBand keeps the parsed file and the set of units already present, then BuildPlanNodes
 * adds one unchecked root node per plan. Deeper levels are made only when a node is first
 * expanded, in vstTPItemsInitChildren. It goes from a plan to its parallels, from a parallel to
 * its themes, and from a theme to its units and grouped works. Node records keep indexes into
 * m_band rather than copies of its lists, and SetBand, which replaces m_band, rebuilds the tree.
 * The caller reads the choices back through IsPlanChecked and chbNotImportDE.
 */
#include "model/TfrmKrv3ImportThemePlans.h"

#include "model/Krv3Icons.h"
#include "model/Krv3Reads.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"
#include "platform/ui/DesignScale.h"
#include "platform/ui/VirtualTree.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKrv3ImportThemePlans* frmKrv3ImportThemePlans = nullptr;

namespace {

// The group and work kinds of a work type (4 laboratory, 5 control, 6 other).
struct WorkKinds {
    std::uint8_t group;
    std::uint8_t work;
    const char* caption;
};

// Maps work types 4, 5 and 6 to rows 0 to 2. For example, type 5 gives group kind 16 and work kind
// 18 under "Контрольные работы". Any other type gives nullptr.
const WorkKinds* workKinds(int ItemType)
{
    static const WorkKinds kinds[] = {{15, 17, "Лабораторные работы"},
                                      {16, 18, "Контрольные работы"},
                                      {20, 21, "Другие работы"}};
    return ItemType >= 4 && ItemType <= 6 ? &kinds[ItemType - 4] : nullptr;
}

} // namespace

TfrmKrv3ImportThemePlans::TfrmKrv3ImportThemePlans(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("frmKrv3ImportThemePlans"));
    setWindowTitle(QStringLiteral("Импорт тематических планов"));
    resize(900, 560);

    auto* gbPlans = new QGroupBox(QStringLiteral("Тематические планы в файле"), this);
    vstTPItems = new qw::VirtualTree(gbPlans);
    vstTPItems->setObjectName(QStringLiteral("vstTPItems"));
    // Six columns are added, but vstTPItemsGetText fills only the first two.
    for (auto [caption, width, align] : {std::tuple{"Название", 500, Qt::AlignLeft},
                                         std::tuple{"Часы", 80, Qt::AlignHCenter},
                                         std::tuple{"Уровень включения", 120, Qt::AlignLeft},
                                         std::tuple{"Доступность", 100, Qt::AlignLeft},
                                         std::tuple{"Тип", 100, Qt::AlignHCenter},
                                         std::tuple{"Размещение", 300, Qt::AlignLeft}})
        vstTPItems->addColumn(QString::fromUtf8(caption), width, align);
    // The plans' names give up width to the columns after them, which stay in view; a cut
    // name shows whole in its tool tip.
    vstTPItems->setFillColumn(0, qw::scaled(200));
    vstTPItems->setDefaultNodeHeight(22);
    vstTPItems->setImages(Krv3Icons::makeImportThemePlansList());
    // The tree asks these callbacks for children, text and images on demand instead of storing
    // them in the nodes.
    vstTPItems->setOnInitChildren([this](qw::TreeNode* n) { vstTPItemsInitChildren(n); });
    vstTPItems->setOnGetText([this](qw::TreeNode* n, int c) { return vstTPItemsGetText(n, c); });
    vstTPItems->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstTPItemsGetImageIndex(n, c); });
    // A double click ticks or unticks a plan.
    connect(vstTPItems, &QAbstractItemView::doubleClicked, this, [this] {
        // Nodes without a check box are left alone; in this file only plan nodes get one.
        qw::TreeNode* node = vstTPItems->focusedNode();
        if (node && node->checkType() != qw::CheckType::None)
            vstTPItems->setCheckState(node, node->isChecked() ? Qt::Unchecked : Qt::Checked);
    });
    auto* plansLayout = new QVBoxLayout(gbPlans);
    plansLayout->addWidget(vstTPItems);

    auto* gbOptions = new QGroupBox(QStringLiteral("Настройка импорта"), this);
    chbNotImportDE = new QCheckBox(QStringLiteral("Не импортировать дидактические единицы"), gbOptions);
    chbNotImportDE->setObjectName(QStringLiteral("chbNotImportDE"));
    auto* optionsLayout = new QVBoxLayout(gbOptions);
    optionsLayout->addWidget(chbNotImportDE);

    auto* buttons = Krv3Widgets::okCancelButtons(this, QStringLiteral("Импорт тематических планов"), btnOk, btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbPlans, 1);
    layout->addWidget(gbOptions);
    layout->addWidget(buttons);
}

void TfrmKrv3ImportThemePlans::SetBand(const krv3x::TPBandFile& Root, const QSet<QString>& Found)
{
    // Found defaults to empty, and then every unit is shown as not found. The tree is rebuilt from
    // the new document.
    m_band = Root;
    m_found = Found;
    BuildPlanNodes();
}

void TfrmKrv3ImportThemePlans::BuildPlanNodes()
{
    // The old nodes are cleared first, so a second call does not stack plans.
    vstTPItems->clear();
    Krv3TreeBatch batch(vstTPItems);
    for (int i = 0; i < m_band.ThemePlans.size(); ++i) {
        const krv3x::ThemePlanData& p = m_band.ThemePlans[i];
        qw::TreeNode* node = vstTPItems->addChild(nullptr);
        TTPImportNode& r = node->record<TTPImportNode>();
        // Plan holds the index into m_band.ThemePlans, and the children and IsPlanChecked use it
        // instead of the ID. Hours is the sum of the plan's theme hours.
        r.Kind = 27;
        r.ID = p.ID;
        r.Name = p.Name;
        r.Hours = PlanHours(p);
        r.Plan = i;
        // The node is marked as having children before any exist. That way the expander appears,
        // and the first expansion calls vstTPItemsInitChildren.
        vstTPItems->setHasChildren(node, true);
        vstTPItems->setCheckType(node, qw::CheckType::CheckBox);
        vstTPItems->setCheckState(node, Qt::Unchecked);
    }
}

double TfrmKrv3ImportThemePlans::PlanHours(const krv3x::ThemePlanData& Plan)
{
    // Adds up the hours of all the plan's themes. Themes of 10 and 12.5 hours give 22.5, and a
    // plan without themes gives 0.
    double sum = 0;
    for (const krv3x::Theme& t : Plan.Themes)
        sum += t.Hours;
    return sum;
}

bool TfrmKrv3ImportThemePlans::IsPlanChecked(int PlanIndex) const
{
    // A linear search over the root nodes by stored plan index. An index that no node holds gives
    // false.
    for (int i = 0; i < vstTPItems->rootNodeCount(); ++i) {
        qw::TreeNode* node = vstTPItems->rootNode(i);
        if (node->record<TTPImportNode>().Plan == PlanIndex)
            return node->isChecked();
    }
    return false;
}

QString TfrmKrv3ImportThemePlans::UnitKey(const krv3x::TPDE& Unit)
{
    // A line break separates the number from the text. For FullNum "1.2" and Name "Дроби" the key
    // is "1.2\nДроби", and it must match the keys put into Found.
    return Unit.FullNum + QLatin1Char('\n') + Unit.Name;
}

void TfrmKrv3ImportThemePlans::vstTPItemsInitChildren(qw::TreeNode* Node)
{
    const TTPImportNode parent = Node->record<TTPImportNode>();
    const krv3x::ThemePlanData& plan = m_band.ThemePlans[parent.Plan];
    // add creates a child that inherits the parent's plan and theme indexes, so deeper nodes can
    // still find their data in m_band.
    const auto add = [&](qw::TreeNode* under, std::uint8_t kind) -> TTPImportNode& {
        TTPImportNode& r = vstTPItems->addChild(under)->record<TTPImportNode>();
        r.Kind = kind;
        r.Plan = parent.Plan;
        r.Theme = parent.Theme;
        return r;
    };
    // info adds a kind-39 line only when the value is present, so a missing field leaves no empty
    // line.
    const auto info = [&](const char* caption, const std::optional<QString>& text) {
        if (text) {
            TTPImportNode& r = add(Node, 39);
            r.Caption = QString::fromUtf8(caption);
            r.Name = *text;
        }
    };

    switch (parent.Kind) {
    case 27: {
        // The subject line depends on the band's HasRow, and the year line on the plan's HasRow.
        info("Предмет", m_band.HasRow ? std::optional(m_band.SubjectName) : std::nullopt);
        info("Преподаватель", plan.TeacherName);
        if (plan.HasRow) {
            TTPImportNode& r = add(Node, 40);
            r.Caption = QStringLiteral("Год внедрения");
            r.Number = plan.ApplyYear;
        }
        info("Категория преподавателя", plan.TeacherCategory);
        info("Учебная программа", plan.StudyProgram);
        info("Программа утверждена", plan.ProgramEditor);
        info("Учебник (комплекс учебников)", plan.SubjectSystem);
        // Adds one kind-13 node per parallel. Its Num is what case 13 matches themes against, and
        // its name is TdmKrv3::RomanNumeral of that number followed by " класс".
        for (const krv3x::ParallelHours& h : plan.Parallels) {
            qw::TreeNode* n = vstTPItems->addChild(Node);
            TTPImportNode& r = n->record<TTPImportNode>();
            r.Kind = 13;
            r.Plan = parent.Plan;
            QString roman;
            TdmKrv3::RomanNumeral(h.Num, roman);
            r.Name = roman + QStringLiteral(" класс");
            r.Num = h.Num;
            r.Hours = h.Hours;
            vstTPItems->setHasChildren(n, true);
        }
        break;
    }
    case 13:
        // The whole plan's themes are filtered by parallel number. Theme keeps the index i into
        // plan.Themes, which case 14 uses to find the theme again. A theme without an ID gets 0.
        for (int i = 0; i < plan.Themes.size(); ++i) {
            const krv3x::Theme& t = plan.Themes[i];
            if (t.ParallelNum != parent.Num)
                continue;
            qw::TreeNode* n = vstTPItems->addChild(Node);
            TTPImportNode& r = n->record<TTPImportNode>();
            r.Kind = 14;
            r.Plan = parent.Plan;
            r.Theme = i;
            r.ID = t.ID.value_or(0);
            r.Name = t.Name;
            r.Num = t.Num;
            r.Hours = t.Hours;
            r.ParallelNum = t.ParallelNum;
            r.ThemeText = t.ThemeText;
            vstTPItems->setHasChildren(n, true);
        }
        break;
    case 14: {
        const krv3x::Theme& theme = plan.Themes[parent.Theme];
        for (const krv3x::TPDE& d : theme.TPDes) {
            TTPImportNode& r = add(Node, 3);
            r.ID = d.ID.value_or(0);
            r.Name = d.Name;
            r.Pos = d.Pos;
            r.FullNum = d.FullNum;
            // Exists is true when the unit's key is in the Found set given to SetBand, and it
            // chooses the unit's image.
            r.Exists = m_found.contains(UnitKey(d));
        }
        // Works are grouped by type. A group node is made at the first work of its type, so groups
        // appear in the order their types first occur, and a type with no works gets no group.
        QHash<int, qw::TreeNode*> groups;
        for (const krv3x::ThemeWork& w : theme.ThemeItems) {
            const WorkKinds* kinds = workKinds(w.ItemType);
            if (!kinds)
                continue;  // a work of a type the model does not know has no group
            qw::TreeNode*& group = groups[w.ItemType];
            if (!group) {
                group = vstTPItems->addChild(Node);
                TTPImportNode& g = group->record<TTPImportNode>();
                g.Kind = kinds->group;
                g.Name = QString::fromUtf8(kinds->caption);
            }
            TTPImportNode& r = add(group, kinds->work);
            r.ID = w.ID.value_or(0);
            r.Name = w.Name;
            r.Num = w.Num;
            r.Hours = w.Hours;
        }
        break;
    }
    // Information lines, units, groups and works have no children.
    default:
        break;
    }
}

QString TfrmKrv3ImportThemePlans::vstTPItemsGetText(qw::TreeNode* Node, int Column)
{
    const TTPImportNode& r = Node->record<TTPImportNode>();
    // Shows the hours with two decimals in the default locale, so 1.5 shows as "1.50" or "1,50"
    // depending on the locale's decimal mark.
    const auto hours = [&] { return QLocale().toString(r.Hours, 'f', 2); };
    if (Column == 0) {
        // Numbered kinds put the number in front: a theme with Num 3 and name "Дроби" shows "3.
        // Дроби". A unit uses its FullNum in place of Num.
        switch (r.Kind) {
        case 39: return r.Caption + QStringLiteral(": ") + r.Name;
        case 40: return r.Caption + QStringLiteral(": ") + QString::number(r.Number);
        case 14:
        case 17:
        case 18:
        case 21: return QString::number(r.Num) + QStringLiteral(". ") + r.Name;
        case 3: return r.FullNum + QStringLiteral(". ") + r.Name;
        default: return r.Name;
        }
    }
    // Hours show only for plans, parallels, themes and works. Information lines, units and groups
    // leave this cell empty, and so do columns 2 to 5.
    if (Column == 1) {
        switch (r.Kind) {
        case 27:
        case 13:
        case 14:
        case 17:
        case 18:
        case 21: return hours();
        default: return QString();
        }
    }
    return QString();
}

int TfrmKrv3ImportThemePlans::vstTPItemsGetImageIndex(qw::TreeNode* Node, int Column)
{
    // Images appear only in the first column.
    if (Column != 0)
        return -1;
    const TTPImportNode& r = Node->record<TTPImportNode>();
    switch (r.Kind) {
    case 27: return 22;
    case 14: return 2;
    // A unit's image depends on whether it was found, so found and new units look different.
    case 3: return r.Exists ? 4 : 23;
    case 15: return 7;
    case 16: return 9;
    case 20: return 11;
    case 17: return 6;
    case 18: return 8;
    case 21: return 10;
    // Kinds not listed here, such as parallels and information lines, get -1.
    default: return -1;
    }
}
