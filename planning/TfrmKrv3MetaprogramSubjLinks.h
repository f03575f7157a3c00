#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/VirtualTree.h"

#include <QDialog>
#include <QList>

#include <memory>

class QAction;
class QGroupBox;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class TfrKrv3MetaprogramSbjLinks;
class TfrmKrv3Main;

namespace qw {
class QueryDataSource;
}

// Links the didactic units of one subject of an educational system (left) to the units of
// the exemplary programme's subject it corresponds to (right): drag units from the right
// onto a unit on the left, or select them and add; delete links, relink by name, choose
// another exemplary subject, and show or print what is not linked on either side.
class TfrmKrv3MetaprogramSubjLinks : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKrv3MetaprogramSubjLinks(QWidget* owner = nullptr);
    ~TfrmKrv3MetaprogramSubjLinks() override;

    // The main window's command: the window for its current subject, shown modally; then
    // the docked windows are unfiltered and reloaded.
    static void ShowForMain(TfrmKrv3Main& Main);

    void SetSubjectID(int ID);
    void LoadSubjectLink();
    // Links every selected visible unit of the right tree to Unit (a unit of the left tree).
    void AddLinks(qw::TreeNode* Unit);
    // Fills both frames' filter lists with the linked units of each side.
    void LoadLinkedUnits();

    // The left tree's change event: shows on the right only the units not yet linked to the
    // focused unit (or to the unit of a focused link).
    void SubjectChange(qw::TreeNode* Node);
    bool SubjectDragOver(qw::VirtualTree* Source, qw::TreeNode* Target, qw::VirtualTree::DropMode Mode);
    void SubjectDragDrop(qw::VirtualTree* Source, qw::TreeNode* Target, qw::VirtualTree::DropMode Mode);
    bool LinkedDragAllowed(qw::TreeNode* Node);

    int subjectID() const { return SubjectID; }
    int linkedSubjectID() const { return LinkedSubjectID; }

    TfrKrv3MetaprogramSbjLinks* frSubject;
    TfrKrv3MetaprogramSbjLinks* frLinkedSubject;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QSplitter* Splitter1;
    QToolBar* ToolBar1;
    QToolButton* tbSubjectFiltered;
    QToolButton* tbLinkedSubjectFiltered;
    QPushButton* btnClose;

    QAction* actAddLink;
    QAction* actLinkSubject;
    QAction* actSubjectFiltered;
    QAction* actLinkedSubjectFilter;
    QAction* actPrintSubjectFiltered;
    QAction* actPrintLinkedSubjectFiltered;
    QAction* actDeleteLink;
    QAction* actDeleteAllLinks;
    QAction* actRelink;

    // The print of unlinked units and what it prepared last.
    qw::ReportTemplate frxReport1;
    qw::PreparedReport frxReport1Pages;

public slots:
    void actAddLinkExecute();
    void actLinkSubjectExecute();
    void actSubjectFilteredExecute();
    void actLinkedSubjectFilterExecute();
    void actPrintSubjectFilteredExecute();
    void actPrintLinkedSubjectFilteredExecute();
    void actDeleteLinkExecute();
    void actDeleteAllLinksExecute();
    void actRelinkExecute();
    // The prints follow their filter buttons.
    void ActionsUpdate();

private:
    // The left tree's focused unit, or the unit of its focused link; null otherwise.
    qw::TreeNode* FocusedUnit() const;
    // Prepares the print of the rows of Sql (bound to the subject) into frxReport1Pages and
    // shows it.
    void PrintUnlinked(const QString& Sql);
    // A filter button pressed: the flag and the button's state turn over, the linked units
    // are read anew when it turns on, and the frame hides or shows them.
    void ToggleFilter(bool& Filtered, QAction* Button, TfrKrv3MetaprogramSbjLinks* Frame);

    int SubjectID = 0;
    int BaseProgramID = 1;
    int LinkedSubjectID = -1;
    // The link nodes under the focused unit of the left tree.
    QList<qw::TreeNode*> NodeList;
    bool SubjectFiltered = false;
    bool LinkedSubjectFiltered = false;
    std::unique_ptr<qw::QueryDataSource> IBQuery1;
};
