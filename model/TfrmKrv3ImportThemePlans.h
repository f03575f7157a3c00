#pragma once

#include "model/Krv3Exchange.h"

#include <QDialog>
#include <QSet>
#include <cstdint>

class QCheckBox;
class QPushButton;
namespace qw {
class TreeNode;
class VirtualTree;
}

// A node of the import preview: a plan (kind 27), an information line (39 text, 40
// number), a parallel (13), a theme (14), a unit of a theme (3), a group of works (15,
// 16, 20) and a work (17, 18, 21). Plan and Theme index the document being previewed.
struct TTPImportNode {
    int ID = 0;
    int Num = 0;
    int ParallelNum = 0;
    double Hours = 0;
    QString Name;
    std::uint8_t Kind = 0;
    QString FullNum;
    QString ThemeText;
    QString Caption;
    int Number = 0;
    int Pos = 0;
    bool Exists = false;
    int Plan = -1;
    int Theme = -1;
};

// The plans of a theme-plan file as a tree: the user ticks the plans to import and may
// look into each one first; children are built when a node is first expanded.
class TfrmKrv3ImportThemePlans : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKrv3ImportThemePlans(QWidget* Owner = nullptr);

    qw::VirtualTree* vstTPItems;
    QCheckBox* chbNotImportDE;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Found: the units of the file (by UnitKey) that the band's subject has with their text.
    void SetBand(const krv3x::TPBandFile& Root, const QSet<QString>& Found = {});
    const krv3x::TPBandFile& Band() const { return m_band; }
    void BuildPlanNodes();
    static double PlanHours(const krv3x::ThemePlanData& Plan);
    // Whether the node of the file's plan at that index is ticked: plans of a file merged
    // from two databases may share an identifier.
    bool IsPlanChecked(int PlanIndex) const;
    // A unit of the file: its full number and its text.
    static QString UnitKey(const krv3x::TPDE& Unit);

private:
    void vstTPItemsInitChildren(qw::TreeNode* Node);
    QString vstTPItemsGetText(qw::TreeNode* Node, int Column);
    int vstTPItemsGetImageIndex(qw::TreeNode* Node, int Column);

    krv3x::TPBandFile m_band;
    QSet<QString> m_found;
};

extern TfrmKrv3ImportThemePlans* frmKrv3ImportThemePlans;
