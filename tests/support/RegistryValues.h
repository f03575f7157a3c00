#pragma once

#include "platform/settings/Registry.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QtTest>

namespace qw::test {

// A registry value for a test's hive files: an int is written as an integer, anything else
// as a string.
struct RegValue {
    qw::Hive hive;
    QString name;
    QVariant value;
};

inline void writeRegistryValues(const QString& key, const QList<RegValue>& values)
{
    for (const RegValue& v : values) {
        qw::Registry reg;
        reg.setRootKey(v.hive);
        QVERIFY(reg.openKey(key, true));
        if (v.value.typeId() == QMetaType::Int)
            reg.writeInteger(v.name, v.value.toInt());
        else
            reg.writeString(v.name, v.value.toString());
    }
}

} // namespace qw::test
