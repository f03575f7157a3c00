#pragma once

#include <QString>
#include <QVariant>

class QComboBox;
namespace qw { class SqlCommand; }

// Fills a drop-down list from a read: one item per row with the row's `Name` as text and
// its `ID` as the item's identifier. The statement runs on the given command inside the
// transaction the caller holds.
void FillLookup(QComboBox* combo, qw::SqlCommand& cmd, const QString& sql,
                const QString& param = QString(), const QVariant& value = QVariant());
