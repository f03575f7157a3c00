/*
 * Shows the subject and educational system of a planned-results file and lets the user choose
 * which parts to import. SetVptgSet keeps a copy of the parsed file, which VptgSet() returns, and
 * puts its names into the fields. The three check boxes carry the user's choice to the caller.
 */
#include "model/TfrmKrv3ImportVPTG.h"

#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "platform/ui/PlainText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKrv3ImportVPTG* frmKrv3ImportVPTG = nullptr;

TfrmKrv3ImportVPTG::TfrmKrv3ImportVPTG(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("frmKrv3ImportVPTG"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Импорт планируемых результатов освоения учебных программ"));

    auto* gbProps = new QGroupBox(QStringLiteral("Свойства предмета"), this);
    auto* form = new QFormLayout(gbProps);
    leName = Krv3Widgets::nameEdit(gbProps, "leName", Krv3TextLength::Name);
    leMPName = Krv3Widgets::nameEdit(gbProps, "leMPName", Krv3TextLength::Name);
    // Only the subject name can be edited; the system's name is shown greyed.
    leMPName->setEnabled(false);
    // Wide enough for a school's full name as the system's name usually is.
    for (QLineEdit* e : {leName, leMPName})
        e->setMinimumWidth(380);
    form->addRow(QStringLiteral("Название предмета"), leName);
    form->addRow(QStringLiteral("Образовательная система"), leMPName);

    auto* gbOptions = new QGroupBox(QStringLiteral("Настройка импорта"), this);
    auto* options = new QVBoxLayout(gbOptions);
    const auto option = [&](const char* name, const QString& caption) {
        return Krv3Widgets::optionBox(gbOptions, options, name, caption);
    };
    cbImportVPTG = option("cbImportVPTG", QStringLiteral("Структура результатов"));
    cbImportVPTG_VPTGLinks = option("cbImportVPTG_VPTGLinks", QStringLiteral("Связи связи между результатами"));
    cbImportVPTG_VTGLinks = option("cbImportVPTG_VTGLinks", QStringLiteral("Связи с Целями УУД"));

    auto* buttons = Krv3Widgets::okCancelButtons(this, QStringLiteral("Импорт результатов"), btnOk, btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbProps);
    layout->addWidget(gbOptions);
    layout->addWidget(buttons);
    // The fixed size constraint sizes the dialog to its layout and stops the user resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmKrv3ImportVPTG::SetVptgSet(const krv3x::VptgSetFile& Root)
{
    // m_set keeps the document as passed in. Text typed into leName is not written back into it
    // anywhere in this class.
    m_set = Root;
    leName->setText(Root.SubjectName);
    leMPName->setText(Root.MPName);
    leMPName->setCursorPosition(0);  // a long name shows from its start
    // The greyed field cuts a long name; its tool tip shows it whole.
    leMPName->setToolTip(qw::plainToolTip(leMPName->text()));
}
