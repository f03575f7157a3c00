#pragma once

#include "platform/ui/TreeEditLink.h"

#include <QObject>

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

namespace qw {
class TreeNode;
class VirtualTree;
}

// The in-place editor of a curriculum cell: a panel over the cell with the federal ("Ф = ")
// and the school ("Ш = ") hours of the parallel under a header with their sum. Only
// numbers can be typed; Enter ends the edit, Escape cancels it. Ending writes HF and HS
// of the row's record (both -1 when both edits are empty); HR and Formula stay.
class TVTCustomEditor : public QObject, public qw::TreeEditLink {
    Q_OBJECT

public:
    TVTCustomEditor() = default;
    ~TVTCustomEditor() override;

    QLineEdit* EditF = nullptr;
    QLineEdit* EditS = nullptr;
    QLabel* LabelF = nullptr;
    QLabel* LabelS = nullptr;
    QLabel* Header = nullptr;
    QFrame* Bevel = nullptr;
    QFrame* Shape = nullptr;
    QWidget* Panel = nullptr;
    qw::VirtualTree* Tree = nullptr;
    qw::TreeNode* Node = nullptr;
    int Column = -1;

    QWidget* prepareEdit(qw::VirtualTree* tree, qw::TreeNode* node, int column, QWidget* parent) override;
    void setBounds(const QRect& cell) override;
    void beginEdit() override;
    bool endEdit() override;
    void cancelEdit() override;

    // A text that reads as a number (a decimal comma or point).
    static bool IsFloat(const QString& Text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls(QWidget* parent);
    void FreeControls();
};
