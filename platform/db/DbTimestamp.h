#pragma once

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

namespace qw {

// A TIME or TIMESTAMP value as the engine keeps it: to 1/10000 s. QTime and QDateTime
// hold milliseconds only, so a value read as one of them and written back would lose its
// last digit (10:00:00.1234 stored again as 10:00:00.1230). StatementCore::exactValue()
// gives this form, every parameter takes it, and Query keeps its rows in it so that a
// field written back unchanged is stored as it was read.
struct DbTimestamp {
    static constexpr quint32 kTicksPerMs = 10;

    QDate date;          // invalid for a TIME
    quint32 ticks = 0;   // since midnight, in 1/10000 s

    // As QTime and QDateTime give it: to the millisecond, the rest cut off.
    QTime time() const { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ticks / kTicksPerMs)); }
    QVariant shown() const { return date.isValid() ? QVariant(QDateTime(date, time())) : QVariant(time()); }

    // The exact form of a QTime, QDateTime or DbTimestamp value; nullopt for any other.
    static std::optional<DbTimestamp> of(const QVariant& v);

    // "2024-08-01 10:00:00.1234", or "10:00:00.1234" for a TIME: as the engine writes it.
    QString toString() const
    {
        const QString clock = time().toString(QStringLiteral("HH:mm:ss.zzz")) + QString::number(ticks % kTicksPerMs);
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd ")) + clock : clock;
    }

    friend bool operator==(const DbTimestamp& a, const DbTimestamp& b)
    {
        return a.date == b.date && a.ticks == b.ticks;
    }
};

} // namespace qw

Q_DECLARE_METATYPE(qw::DbTimestamp)

inline std::optional<qw::DbTimestamp> qw::DbTimestamp::of(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<DbTimestamp>())
        return v.value<DbTimestamp>();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return DbTimestamp{dt.date(), static_cast<quint32>(dt.time().msecsSinceStartOfDay()) * kTicksPerMs};
    }
    if (v.typeId() == QMetaType::QTime)
        return DbTimestamp{QDate(), static_cast<quint32>(v.toTime().msecsSinceStartOfDay()) * kTicksPerMs};
    return std::nullopt;
}
