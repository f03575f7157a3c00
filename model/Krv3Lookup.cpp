/*
 * Loads drop-down lists from database reads and carries values between the lists and stored
 * records. FillLookup leaves the list with nothing selected. Callers then pick a default with
 * SelectFirstQuietly or a record's value with SelectStored. When saving, ChosenOrStored and
 * ChosenTextOrStored give back the stored value while nothing is selected.
 */
#include "model/Krv3Lookup.h"

#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"

#include <QComboBox>

void FillLookup(QComboBox* combo, qw::SqlCommand& cmd, const QString& sql, const QString& param,
                const QVariant& value)
{
    // Clearing selects nothing: that too must not reach the list's change handler.
    const QSignalBlocker quiet(combo);
    TdmKrv3::ClearComboObjects(combo);
    // Closing first lets the command be reused even if an earlier read left it open.
    cmd.close();
    cmd.setSql(sql);
    // Without this, a parameter bound by an earlier statement on the same command would stay set
    // when no parameter is given.
    cmd.clearParams();
    if (!param.isEmpty())
        cmd.setParam(param, value);
    for (cmd.execQuery(); !cmd.eof(); cmd.next())
        TdmKrv3::AddComboItem(combo, cmd.fieldByName(QStringLiteral("NAME")).asString(),
                              cmd.fieldByName(QStringLiteral("ID")).asInteger());
    cmd.close();
    combo->setCurrentIndex(-1);
}

void SelectFirstQuietly(QComboBox* combo)
{
    if (combo->count() == 0)
        return;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(0);
}

void SelectStored(QComboBox* combo, int id)
{
    if (TdmKrv3::SelectComboID(combo, id) < 0)
        combo->setCurrentIndex(-1);
}

int ChosenOrStored(const QComboBox* combo, int stored)
{
    return combo->currentIndex() < 0 ? stored : TdmKrv3::GetSelectedID(combo);
}

QString ChosenTextOrStored(const QComboBox* combo, const QString& stored)
{
    return combo->currentIndex() < 0 ? stored : combo->currentText();
}
