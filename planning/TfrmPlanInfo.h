#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QVariant>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QToolBar;

namespace qw {
class RichEdit;
class RichEditActions;
}

// The one editor of explanatory notes, shared by thematic plans and curricula: a rich
// text kept as an RTF document, which the editor can also print with a title. A caller
// fills it, shows it modally and on "Сохранить" takes the RTF back (Edit does all of it).
class TfrmPlanInfo : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPlanInfo(QWidget* parent = nullptr);
    ~TfrmPlanInfo() override;

    QToolBar* ToolBar1;
    QGroupBox* GroupBox1;
    qw::RichEdit* reText;
    QMenu* PopupMenu1;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    // The standard editing and formatting actions, working on the focused rich edit.
    qw::RichEditActions* reActions;
    QAction* FontEdit1;
    QAction* actPrint;

    // The note may not be changed.
    bool ReadOnly = false;
    // The title printed above the note; kept between uses.
    QString Title;

    // The printout: a title, the note over as many pages as it needs, page numbers (one of
    // korvel3's report templates).
    qw::ReportTemplate frxReport1;

    void SetReadOnly(bool Value);

    // One editing of a note: the editor shows Note (RTF; empty for none) under Caption,
    // prints it under PrintTitle, and, when the user saves a note that may be changed and
    // was changed, puts the text back into Note (empty when nothing is left) and returns
    // true. Any other way out leaves Note as it was and returns false.
    bool Edit(QByteArray& Note, const QString& Caption, const QString& PrintTitle, bool ReadOnlyNote);

    // The value event of frxReport1: "retext" is the whole note as RTF, "title" the
    // print title; other names are not answered (false).
    bool frxReport1GetValue(const QString& VarName, QVariant& Value) const;
    // The same for any note and title, as the whole thematic plan prints its own note.
    static bool NoteGetValue(const QVariant& Note, const QString& PrintTitle, const QString& VarName, QVariant& Value);
    // frxReport1 prepared with the note as it stands.
    qw::PreparedReport PrepareReport() const;

public slots:
    // Prepares frxReport1 and shows it in the preview, from which it is printed or exported.
    void actPrintExecute();

protected:
    void showEvent(QShowEvent* e) override;

private slots:
    void reTextContextMenu(const QPoint& pos);
};

extern TfrmPlanInfo* frmPlanInfo;
