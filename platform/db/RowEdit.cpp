#include "platform/db/RowEdit.h"

#include "platform/db/Database.h"
#include "platform/db/DbTimestamp.h"
#include "platform/db/DbRefusal.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"

#include <QLocale>

namespace qw {

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isTimestamp(const QVariant& v) { return v.metaType() == QMetaType::fromType<DbTimestamp>(); }

// A TIME or TIMESTAMP kept exact (to 1/10000 s) has no text of its own: it is never blank.
bool isBlank(const QVariant& v)
{
    return v.isNull() || (!isNumber(v) && !isTimestamp(v) && v.toString().isEmpty());
}

// A record holds a stored NULL as 0 or an empty text: such a value is the one read.
bool heldAlike(const QVariant& read, const QVariant& held)
{
    const auto zeroOrBlank = [](const QVariant& v) { return isBlank(v) || (isNumber(v) && v.toDouble() == 0); };
    return sameStoredValue(read, held) || (read.isNull() && zeroOrBlank(held)) || (held.isNull() && zeroOrBlank(read));
}

} // namespace

bool sameStoredValue(const QVariant& a, const QVariant& b)
{
    if (isBlank(a) || isBlank(b))
        return isBlank(a) && isBlank(b);
    if (isTimestamp(a) || isTimestamp(b)) {
        // Exact against exact; against a value given to the millisecond, to the millisecond.
        const auto x = DbTimestamp::of(a), y = DbTimestamp::of(b);
        if (!x || !y)
            return false;
        if (isTimestamp(a) && isTimestamp(b))
            return *x == *y;
        return x->date == y->date && x->ticks / DbTimestamp::kTicksPerMs == y->ticks / DbTimestamp::kTicksPerMs;
    }
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    if (isNumber(a) || isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

bool EditedColumn::changed() const { return !sameStoredValue(read, value); }

RowEdit RowEdit::make(const QString& item, const QList<std::pair<QString, QString>>& labels, const QVariantMap& read,
                      const QVariantMap& now)
{
    RowEdit e;
    e.item = item;
    for (const auto& [name, label] : labels) {
        // A value the record holds as it was read goes back in its stored form, so that the
        // procedure sees it unchanged.
        const QVariant r = read.value(name), n = now.value(name);
        e.columns.append({name, label, r, heldAlike(r, n) ? r : n});
    }
    return e;
}

void RowEdit::showAs(const QString& column, const std::function<QString(const QVariant&)>& shown)
{
    for (EditedColumn& c : columns)
        if (c.name == column)
            c.shown = shown;
}

bool RowEdit::changes() const
{
    for (const EditedColumn& c : columns)
        if (c.changed())
            return true;
    return false;
}

QVariantMap RowEdit::written() const
{
    QVariantMap m;
    for (const EditedColumn& c : columns)
        m.insert(c.name, c.value);
    return m;
}

void settleConflict(RowEdit& edit, const QVariantMap& stored, const AskReplace& ask)
{
    for (EditedColumn& c : edit.columns) {
        const QVariant now = stored.value(c.name);
        // Changed elsewhere: a value left alone here, or the same, or one the user does not
        // replace, is the other workstation's.
        if (!sameStoredValue(now, c.read) &&
            !(c.changed() && !sameStoredValue(now, c.value) && ask(edit, c, now)))
            c.value = now;
        // Read as stored, in the stored form (NULL stays NULL).
        c.read = now;
    }
}

QString storedValueText(const QVariant& v)
{
    if (isBlank(v))
        return QStringLiteral("(пусто)");
    if (isNumber(v))
        return QLocale().toString(v.toDouble(), 'g', 7);
    if (isTimestamp(v)) {
        const QVariant shown = v.value<DbTimestamp>().shown();
        return shown.typeId() == QMetaType::QTime ? QLocale().toString(shown.toTime(), QLocale::ShortFormat)
                                                  : QLocale().toString(shown.toDateTime(), QLocale::ShortFormat);
    }
    QString s = v.toString();
    constexpr int kShown = 300;
    if (s.size() > kShown)
        s = s.left(kShown) + QStringLiteral("…");
    return QStringLiteral("«") + s + QStringLiteral("»");
}

QString replaceQuestion(const RowEdit& edit, const EditedColumn& column, const QVariant& stored)
{
    const auto shown = [&column](const QVariant& v) { return column.shown ? column.shown(v) : storedValueText(v); };
    return QStringLiteral("Пока вы редактировали, на другом рабочем месте сохранено другое значение.\r"
                          "Элемент: %1\rПоле: %2\rСохранено: %3\rВаше значение: %4\r\r"
                          "Заменить сохранённое значение вашим?")
        .arg(edit.item, column.label, shown(stored), shown(column.value));
}

QString deletedElsewhereText(const QStringList& items)
{
    QStringList lines;
    lines << QStringLiteral("На другом рабочем месте удалено то, что вы редактировали; ваши изменения этого не "
                            "сохранены:");
    for (const QString& i : items)
        lines << QStringLiteral("- ") + i;
    lines << QStringLiteral("Список прочитан из базы данных заново.");
    return lines.join(QStringLiteral("\r"));
}

QString placesChangedText(const QString& item)
{
    return QStringLiteral("Пока вы работали со списком, на другом рабочем месте его элементы перемещены, "
                          "добавлены или удалены; перемещение не сохранено: %1.\rСписок прочитан из базы данных "
                          "заново.")
        .arg(item);
}

CheckedRun runChecked(SqlCommand& cmd, const std::function<void(SqlCommand&)>& bindKeys, const RowEdit& edit)
{
    cmd.close();
    cmd.clearParams();
    bindKeys(cmd);
    for (const EditedColumn& col : edit.columns) {
        cmd.setParam(col.name, col.value);
        cmd.setParam(QStringLiteral("old_") + col.name, col.read);
    }
    cmd.execQuery();
    CheckedRun run;
    run.conflict = cmd.fieldByName(QStringLiteral("conflict")).asInteger();
    if (run.conflict == 1)
        for (const EditedColumn& col : edit.columns) {
            const Field f = cmd.fieldByName(QStringLiteral("stored_") + col.name);
            // A column edited as bytes (a document) comes back as the bytes stored, not as
            // text decoded from them, so that it compares byte for byte; any other exactly
            // as stored (a timestamp to its fraction of a second).
            const bool bytes =
                col.value.typeId() == QMetaType::QByteArray || col.read.typeId() == QMetaType::QByteArray;
            run.stored.insert(col.name, bytes && !f.isNull() ? QVariant(f.asBytes()) : f.exactValue());
        }
    cmd.close();
    return run;
}

EditOutcome saveChecked(Database& db, const QString& proc, const std::function<void(SqlCommand&)>& bindKeys,
                        RowEdit& edit, const AskReplace& ask, QString& errMsg)
{
    for (int attempt = 0; attempt == 0 || edit.changes(); ++attempt) {
        if (attempt == 10) {
            errMsg = QStringLiteral("Изменения не сохранены: %1 всё время меняется на другом рабочем месте").arg(edit.item);
            return EditOutcome::Failed;
        }
        Transaction tr(&db);
        tr.setWrite();
        CheckedRun run;
        try {
            tr.start();
            SqlCommand cmd(&db, &tr);
            cmd.setSql(proc);
            run = runChecked(cmd, bindKeys, edit);
            if (run.conflict == 0)
                tr.commit();
            else
                tr.rollback();
        } catch (const std::exception& e) {
            try {
                if (tr.active())
                    tr.rollback();
            } catch (const std::exception&) {
                // The refusal below says what went wrong; nothing of this run is kept.
            }
            errMsg = refusalText(e);
            return EditOutcome::Failed;
        }
        if (run.conflict == 2)
            return EditOutcome::Deleted;
        if (run.conflict == 0)
            return EditOutcome::Written;
        // Nothing is held now: the question is asked outside any transaction.
        settleConflict(edit, run.stored, ask);
    }
    return EditOutcome::Written;
}

} // namespace qw
