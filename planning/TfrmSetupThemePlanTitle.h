#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QDialog>
#include <QVariant>

#include <array>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class TfrmKrv3Main;

namespace qw {
class RichEdit;
class RichEditActions;
}

// Edits the four title-page texts that every thematic plan prints: the school's name and the
// blocks of agreement, approval and review, one page each. "Сохранить" saves the pages the
// user changed and closes (a refused save keeps the window open with what was typed),
// "Отмена" rejects; the caller loads the texts before. The preview
// prints the title page with the texts as they stand in the window, saved or not.
class TfrmSetupThemePlanTitle : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSetupThemePlanTitle(QWidget* owner = nullptr);

    QToolBar* ToolBar1;
    QTabWidget* PageControl1;
    qw::RichEdit* reText1;
    qw::RichEdit* reText2;
    qw::RichEdit* reText3;
    qw::RichEdit* reText4;
    QMenu* PopupMenu1;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    qw::RichEditActions* reActions;
    QAction* FontEdit1;
    QAction* actPrint;

    // The title page of the plans' prints, its rich views showing varText1 to varText4.
    qw::ReportTemplate frxReport1;

    void LoadTitleTexts();
    // Writes the pages changed since LoadTitleTexts, together or not at all; a page another
    // workstation saved meanwhile is asked about. False when the database refused: the
    // message is shown and the texts stay as typed.
    bool SaveTitleTexts();

    // varText1 to varText4: the whole content of reText1 to reText4 as RTF; any other name
    // prints empty.
    bool frxReport1GetValue(const QString& VarName, QVariant& Value) const;
    qw::PreparedReport PrepareReport() const;

public slots:
    void actPrintExecute();

protected:
    void showEvent(QShowEvent* e) override;
    void accept() override;

private:
    QList<qw::RichEdit*> texts() const { return {reText1, reText2, reText3, reText4}; }
    // The texts as stored when loaded, and the pages as they then showed: a page saved as it
    // was is not written again.
    QList<QByteArray> m_read;
    std::array<QByteArray, 4> m_shown;
};

// The main window's command "Титул тематических планов...": the window created for one use,
// the texts loaded and shown modally; "Сохранить" saves them.
void ShowThemePlanTitleSetup(TfrmKrv3Main& main);
