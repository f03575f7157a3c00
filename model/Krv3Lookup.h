#pragma once

#include <QString>
#include <QVariant>

class QComboBox;
namespace qw { class SqlCommand; }

// Fills a drop-down list from a read: one item per row with the row's `Name` as text and
// its `ID` as the item's identifier. The statement runs on the given command inside the
// transaction the caller holds. Filling never reaches the list's change handler: the list
// ends with nothing selected and the caller selects the stored value (see SelectFirstQuietly).
void FillLookup(QComboBox* combo, qw::SqlCommand& cmd, const QString& sql,
                const QString& param = QString(), const QVariant& value = QVariant());

// Selects the first item when there is one, without firing the list's change handler: a
// default shown before the stored value is selected must not overwrite that value.
void SelectFirstQuietly(QComboBox* combo);

// Shows the value an existing record holds. A value the list does not offer (none stored,
// read as 0 or -1, or one the list leaves out) shows as nothing selected rather than as the
// list's default, so that saving the record keeps it (see ChosenOrStored).
void SelectStored(QComboBox* combo, int id);

// The id of the item the user sees selected; `stored` while nothing is selected.
int ChosenOrStored(const QComboBox* combo, int stored);
// The text of the selected item; `stored` while nothing is selected.
QString ChosenTextOrStored(const QComboBox* combo, const QString& stored);
