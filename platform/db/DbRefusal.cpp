/*
 * Turns a DbError into a Refusal kind by looking at the engine codes and operating-system error
 * numbers in its status, then turns that kind into one Russian sentence for the user. classify()
 * tests the kinds in a fixed order, so when a status carries codes of several kinds the first
 * matching test wins. refusalOf() adds a side effect: it tells Database about connection trouble.
 * refusalSentence() and refusalText() both go through it, so any call to either can trigger that
 * notice. Errors without engine codes come from this layer itself and keep their message as it
 * stands.
 */
#include "platform/db/DbRefusal.h"

#include "platform/db/Database.h"

#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <ibase.h>
#include <iberror.h>

namespace qw {

namespace {

// True when the engine code appears anywhere among the status codes, not only as the first one.
bool has(const DbError::Status& s, long code)
{
    return s.codes.contains(code);
}

// True when any of the given operating-system error numbers is among the status's system errors;
// an empty list gives false.
bool hasSystemError(const DbError::Status& s, std::initializer_list<long> errors)
{
    for (long e : errors)
        if (s.systemErrors.contains(e))
            return true;
    return false;
}

// A database exception's message without the engine's lines around it: "exception 12",
// the exception's name and the place it was raised.
QString ownWords(const QString& message)
{
    // Splits on CRLF, LF and CR alike, so messages using any of these line-break conventions yield
    // the same lines.
    QStringList lines = message.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    static const QRegularExpression number(QStringLiteral("^exception \\d+$"));
    static const QRegularExpression name(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    static const QRegularExpression place(QStringLiteral("^At (trigger|procedure|block|function)\\b"));
    // Only the first line may be the exception number, and only the line after it (or the first
    // line, when no number came) may be the name; a later all-capitals line is kept as text.
    if (!lines.isEmpty() && number.match(lines.first().trimmed()).hasMatch())
        lines.removeFirst();
    if (!lines.isEmpty() && name.match(lines.first().trimmed()).hasMatch())
        lines.removeFirst();
    // Blank lines and every line starting with At trigger/procedure/block/function are dropped
    // wherever they stand: "exception 12", "E_NAME", "Сумма больше лимита", "At trigger 'T1' line:
    // 5" leaves only the third line.
    lines.removeIf([](const QString& l) {
        return l.trimmed().isEmpty() || place.match(l.trimmed()).hasMatch();
    });
    // Empty when the message held nothing but engine lines; refusalSentence() then falls back to
    // the whole message.
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The order of the tests settles statuses that carry codes of several kinds: a raised exception
// wins over everything, disk-full over read-only, and a timed-out connection attempt over the
// general network and break kinds.
static Refusal classify(const DbError& error)
{
    const DbError::Status& s = error.status();
    // No engine codes means the error was raised by this layer, not by the engine.
    if (s.codes.isEmpty())
        return Refusal::Other;
    if (has(s, isc_except))
        return Refusal::OwnWords;
    // Checked before any engine code below, so a status carrying one of these system errors is
    // NoSpace whatever engine code comes with it.
    if (hasSystemError(s, {ENOSPC, EDQUOT, EFBIG}))
        return Refusal::NoSpace;
    if (has(s, isc_read_only_database) || hasSystemError(s, {EROFS}))
        return Refusal::ReadOnlyFile;
    if (has(s, isc_no_priv)) {
        // "no permission for read-write access to database <file>": the file's rights,
        // not the user's.
        if (s.strings.size() >= 2 && s.strings.at(0) == QLatin1String("read-write") &&
            s.strings.at(1) == QLatin1String("database"))
            return Refusal::ReadOnlyFile;
        return Refusal::NoRight;
    }
    // An I/O error with some other system error, or none, falls through to the later tests and, if
    // none of them match, to Other.
    if (has(s, isc_io_error)) {
        if (hasSystemError(s, {EACCES, EPERM}))
            return Refusal::NoAccess;
        if (hasSystemError(s, {ENOENT}))
            return Refusal::NoFile;
    }
    if (has(s, isc_login))
        return Refusal::Login;
    // A connection that takes too long to set up comes back rejected or as a network
    // error; the connection marks it with ETIMEDOUT.
    if (hasSystemError(s, {ETIMEDOUT}) &&
        (has(s, isc_connect_reject) || has(s, isc_network_error) || has(s, isc_net_connect_err)))
        return Refusal::NoAnswer;
    // A connection that breaks while working also reports a network error: the break
    // is what the user needs to hear. After the break the client no longer knows the
    // attachment ("invalid database handle").
    if (has(s, isc_conn_lost) || has(s, isc_lost_db_connection) || has(s, isc_att_shutdown) ||
        has(s, isc_shutdown) || has(s, isc_net_read_err) || has(s, isc_net_write_err) || has(s, isc_bad_db_handle))
        return Refusal::ConnectionLost;
    // Reached only without ETIMEDOUT and without any of the break codes above, so this covers a
    // plain failure to reach the server.
    if (has(s, isc_network_error) || has(s, isc_net_connect_err) || has(s, isc_net_connect_listen_err))
        return Refusal::Network;
    if (has(s, isc_string_truncation))
        return Refusal::TooLong;
    if (has(s, isc_unique_key_violation) || has(s, isc_no_dup))
        return Refusal::Duplicate;
    if (has(s, isc_foreign_key_references_present))
        return Refusal::StillReferenced;
    if (has(s, isc_foreign_key_target_doesnt_exist))
        return Refusal::MissingTarget;
    // A foreign-key violation without the more specific code is also taken as a missing target.
    if (has(s, isc_foreign_key))
        return Refusal::MissingTarget;
    if (has(s, isc_update_conflict) || has(s, isc_lock_conflict) || has(s, isc_deadlock) ||
        has(s, isc_concurrent_transaction) || has(s, isc_lock_timeout))
        return Refusal::Conflict;
    return Refusal::Other;
}

// Code that wants the kind through here also reports a connection break or network failure to
// Database as soon as it looks at the error.
Refusal refusalOf(const DbError& error)
{
    const Refusal refusal = classify(error);
    // Only these two kinds prompt the check; NoAnswer, though also a connection problem, does not.
    if (refusal == Refusal::ConnectionLost || refusal == Refusal::Network)
        Database::noteConnectionTrouble();
    return refusal;
}

QString refusalSentence(const DbError& error)
{
    const DbError::Status& s = error.status();
    // Each case returns a fixed sentence, except OwnWords, NoAnswer and TooLong, which build
    // theirs from the error.
    switch (refusalOf(error)) {
    case Refusal::OwnWords: {
        const QString words = ownWords(error.message());
        return words.isEmpty() ? error.message() : words;
    }
    case Refusal::Network:
        return QStringLiteral("Нет связи с сервером базы данных: проверьте, что сервер работает и доступен по сети, "
                              "и что имя сервера и порт в настройках соединения указаны верно.");
    case Refusal::ConnectionLost:
        return QStringLiteral("Связь с сервером базы данных прервалась (сервер остановлен или недоступен по сети); "
                              "последнее действие не выполнено. Когда сервер снова доступен, повторите его: "
                              "программа подключится заново.");
    case Refusal::NoAnswer:
        // The seconds come from Database::kConnectTimeout, so the sentence names the same figure
        // as the header's constant.
        return QStringLiteral("Сервер базы данных не отвечает: за %1 секунд он не ответил на подключение. "
                              "Возможно, сервер завис или по этому адресу и порту работает другая программа; "
                              "проверьте сервер и настройки соединения.")
            .arg(Database::kConnectTimeout);
    case Refusal::Login:
        return QStringLiteral("Сервер базы данных не принял имя пользователя или пароль.");
    case Refusal::NoRight:
        return QStringLiteral("У пользователя нет права на это действие в базе данных: права выдает администратор "
                              "базы данных.");
    case Refusal::ReadOnlyFile:
        return QStringLiteral("Файл базы данных доступен только для чтения: записать в него нельзя. Настройки "
                              "соединения верны; проверьте права на файл базы данных и его папку.");
    case Refusal::NoAccess:
        return QStringLiteral("Нет доступа к файлу базы данных: проверьте права на файл и его папку.");
    case Refusal::NoFile:
        return QStringLiteral("Файл базы данных не найден: проверьте имя файла в настройках соединения.");
    case Refusal::NoSpace:
        return QStringLiteral("На диске нет свободного места: база данных не смогла записать данные, "
                              "изменения не сохранены.");
    case Refusal::TooLong: {
        // "expected length N, actual M" comes as the last two numbers of the status.
        if (has(s, isc_trunc_limits) && s.numbers.size() >= 2)
            return QStringLiteral("Текст длиннее, чем вмещает поле базы данных: не более %1 знаков (введено %2).")
                .arg(s.numbers.at(s.numbers.size() - 2))
                .arg(s.numbers.last());
        return QStringLiteral("Текст длиннее, чем вмещает поле базы данных.");
    }
    case Refusal::Duplicate:
        return QStringLiteral("Такое значение уже есть в базе данных: номер или имя занято другой записью.");
    case Refusal::MissingTarget:
        return QStringLiteral("Запись, к которой относятся эти данные, удалена (возможно, на другой рабочей станции); "
                              "данные не записаны.");
    case Refusal::StillReferenced:
        return QStringLiteral("Запись нельзя удалить: на нее ссылаются другие данные.");
    case Refusal::Conflict:
        // Whether the other workstation still holds the row (the wait for it ran out) or has
        // stored its change, the engine reports the same; repeating the change in the same
        // transaction cannot succeed in either case: the row has to be read anew.
        return QStringLiteral("Эту запись изменяет или уже изменила другая рабочая станция; изменение здесь не "
                              "записано. Откройте запись заново, чтобы увидеть, что в ней сохранено.");
    case Refusal::Other:
        break;
    }
    // For Other, an error without codes keeps this layer's message; with codes, it gets a general
    // sentence that refusalText() follows with the engine's text.
    if (s.codes.isEmpty())
        return error.message();
    return QStringLiteral("База данных отказалась выполнить действие.");
}

QString refusalText(const DbError& error)
{
    // This layer's own errors are returned unchanged, with no sentence and no detail block.
    if (error.status().codes.isEmpty())
        return error.message();
    const QString sentence = refusalSentence(error);
    // A refusal in the database's own words gets no engine text below it, since that text would
    // repeat those words among the engine lines ownWords() removed.
    if (refusalOf(error) == Refusal::OwnWords)
        return sentence;
    // The result is the sentence, a blank line, a Russian header line, then the full engine
    // message.
    return sentence + QStringLiteral("\n\nСообщение базы данных:\n") + error.message();
}

QString refusalText(const std::exception& error)
{
    // Any other exception, including a std::runtime_error not derived from DbError, gives its
    // what() decoded as UTF-8.
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return refusalText(*db);
    return QString::fromUtf8(error.what());
}

} // namespace qw
