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
// blocks of agreement, approval and review, one page each. "Сохранить" accepts, "Отмена"
// rejects; the caller loads the texts before and saves them after acceptance. The preview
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
    void SaveTitleTexts();

    // varText1 to varText4: the whole content of reText1 to reText4 as RTF; any other name
    // prints empty.
    bool frxReport1GetValue(const QString& VarName, QVariant& Value) const;
    qw::PreparedReport PrepareReport() const;

public slots:
    void actPrintExecute();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QList<qw::RichEdit*> texts() const { return {reText1, reText2, reText3, reText4}; }
    // The pages as loaded: a page saved as it was is not written again.
    std::array<QByteArray, 4> m_shown;
};

// The main window's command "Титул тематических планов...": the window created for one use,
// the texts loaded, shown modally and saved when the user chose "Сохранить".
void ShowThemePlanTitleSetup(TfrmKrv3Main& main);
