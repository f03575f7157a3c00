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
