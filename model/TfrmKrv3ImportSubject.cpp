/*
 * Shows what a subject file describes and lets the user pick which of its parts to import. The
 * caller fills the lists with LoadLookups, then passes the parsed file to SetSubject, which keeps
 * a copy and shows its values. The user can change only the subject's name and the import options.
 * A typed name is written into the kept copy, which Subject() returns. LoadLinkedSubjects reads
 * the subjects of whatever stage is selected at the moment it runs.
 */
#include "model/TfrmKrv3ImportSubject.h"

#include "model/Krv3Reads.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"
#include "platform/ui/PlainText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKrv3ImportSubject* frmKrv3ImportSubject = nullptr;

TfrmKrv3ImportSubject::TfrmKrv3ImportSubject(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("frmKrv3ImportSubject"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Импорт содержания предмета"));

    auto* gbProps = new QGroupBox(QStringLiteral("Свойства предмета"), this);
    auto* form = new QFormLayout(gbProps);
    leName = Krv3Widgets::nameEdit(gbProps, "leName", Krv3TextLength::Name);
    cbEduStage = Krv3Widgets::lookupList(gbProps, "cbEduStage");
    cbEduLevel = Krv3Widgets::lookupList(gbProps, "cbEduLevel");
    leMPName = Krv3Widgets::nameEdit(gbProps, "leMPName", Krv3TextLength::Name);
    cbSbjLink = Krv3Widgets::lookupList(gbProps, "cbSbjLink");
    // Stage, level, system and linked subject only show what the file says; the name is the one
    // editable field.
    for (QWidget* w : {static_cast<QWidget*>(cbEduStage), static_cast<QWidget*>(cbEduLevel),
                       static_cast<QWidget*>(leMPName), static_cast<QWidget*>(cbSbjLink)})
        w->setEnabled(false);
    // Wide enough for a school's full name as the system's name usually is.
    for (QLineEdit* e : {leName, leMPName})
        e->setMinimumWidth(380);
    form->addRow(QStringLiteral("Название предмета"), leName);
    form->addRow(QStringLiteral("Ступень образования"), cbEduStage);
    form->addRow(QStringLiteral("Уровень включения"), cbEduLevel);
    form->addRow(QStringLiteral("Образовательная система"), leMPName);
    form->addRow(QStringLiteral("Связаный предмет примерной программы"), cbSbjLink);

    auto* gbOptions = new QGroupBox(QStringLiteral("Настройка импорта"), this);
    auto* options = new QVBoxLayout(gbOptions);
    const auto option = [&](const char* name, const QString& caption) {
        return Krv3Widgets::optionBox(gbOptions, options, name, caption);
    };
    cbImportDE = option("cbImportDE", QStringLiteral("Содержание и связи внутри предмета"));
    cbImportCoreLinks = option("cbImportCoreLinks", QStringLiteral("Связи с Фундаментальным ядром"));
    cbImportVPTGLinks = option("cbImportVPTGLinks", QStringLiteral("Связи с планируемыми результатами"));
    cbImportSbjLinks = option("cbImportSbjLinks", QStringLiteral("Связи с примерной программой"));
    cbImportEXLinks = option("cbImportEXLinks", QStringLiteral("Связи с другими предметами ОС"));
    cbImportIntrLinks = option("cbImportIntrLinks", QStringLiteral("Связи с межпредметными программами"));

    auto* buttons = Krv3Widgets::okCancelButtons(this, QStringLiteral("Импорт содержания"), btnOk, btnCancel);
    connect(leName, &QLineEdit::textChanged, this, &TfrmKrv3ImportSubject::leNameChange);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbProps);
    layout->addWidget(gbOptions);
    layout->addWidget(buttons);
    // The fixed size constraint sizes the dialog to its layout's size hint and stops the user
    // resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmKrv3ImportSubject::LoadLookups()
{
    // Both lists are emptied before they are refilled, so calling this again does not duplicate
    // rows.
    TdmKrv3::ClearComboObjects(cbEduLevel);
    TdmKrv3::ClearComboObjects(cbEduStage);
    // Each query fills its list from the name and id columns and then selects the first row. An
    // empty result leaves the list with no selection.
    for (auto [combo, sql] : {std::pair{cbEduLevel, "select * from KRV_GET_EDULEVELS"},
                              std::pair{cbEduStage, "select * from KRV_GET_EDUSTAGES"}}) {
        Krv3ReadRows(QLatin1String(sql), nullptr,
                     [&](qw::SqlCommand& q) { TdmKrv3::AddComboItem(combo, textField(q, "name"), intField(q, "id")); });
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
    }
    // Runs last because the linked subjects are read for the stage that was just selected.
    LoadLinkedSubjects();
}

void TfrmKrv3ImportSubject::LoadLinkedSubjects()
{
    TdmKrv3::ClearComboObjects(cbSbjLink);
    // The stage comes from cbEduStage as it is selected at this moment. The meta-programme
    // parameter is always passed as 1.
    const int stage = TdmKrv3::GetSelectedID(cbEduStage);
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETSUBJECTFIRSTLEVEL(?edustageid, ?metaprogramid)"),
                 [&](qw::SqlCommand& c) {
                     c.setParam(QStringLiteral("edustageid"), stage);
                     c.setParam(QStringLiteral("metaprogramid"), 1);
                 },
                 [&](qw::SqlCommand& q) { TdmKrv3::AddComboItem(cbSbjLink, textField(q, "name"), intField(q, "id")); });
    if (cbSbjLink->count() > 0)
        cbSbjLink->setCurrentIndex(0);
}

void TfrmKrv3ImportSubject::SetSubject(const krv3x::SubjectFile& Root)
{
    m_subject = Root;
    leName->setText(Root.Name);
    // Stage and level change only when the file has a value. Otherwise the row already selected
    // stays, which is the first row after LoadLookups.
    if (Root.EduStage)
        TdmKrv3::SelectComboID(cbEduStage, *Root.EduStage);
    if (Root.EduLevel)
        TdmKrv3::SelectComboID(cbEduLevel, *Root.EduLevel);
    // The system's name is shown only when the file has a system id; otherwise the field is
    // emptied.
    leMPName->setText(Root.MPID ? Root.MPName : QString());
    leMPName->setCursorPosition(0);  // a long name shows from its start
    // The greyed field cuts a long name; its tool tip shows it whole.
    leMPName->setToolTip(qw::plainToolTip(leMPName->text()));
    // Selecting the file's stage above does not reload this list. Without a linked subject in the
    // file, the list shows nothing selected.
    if (Root.SbjLinkID)
        TdmKrv3::SelectComboID(cbSbjLink, *Root.SbjLinkID);
    else
        cbSbjLink->setCurrentIndex(-1);
}

void TfrmKrv3ImportSubject::leNameChange(const QString& Text)
{
    // Empty text is ignored, so clearing the field keeps the last non-empty name. Selecting all of
    // "Алгебра" and deleting it leaves Name as "Алгебра", while deleting it letter by letter
    // leaves "А".
    if (!Text.isEmpty())
        m_subject.Name = Text;
}
