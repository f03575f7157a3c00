#include "platform/db/Database.h"

#include "platform/text/Cp1251.h"
#include "platform/db/Engine.h"
#include "platform/db/FbStatus.h"
#include "platform/db/StatementCore.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <type_traits>

static_assert(std::is_same_v<isc_db_handle, unsigned int>, "handles are kept as unsigned int");

namespace qw {

namespace {

// Raised each time an action is refused because a connection broke.
std::atomic<unsigned int> s_trouble{0};

// The databases of the process (of its main thread), for telling those whose windows
// follow their state that a connection broke.
std::vector<Database*>& liveDatabases()
{
    static std::vector<Database*> all;
    return all;
}

void addDpbString(std::string& dpb, char tag, const QByteArray& value)
{
    if (value.size() > 255)
        throw DbError(QStringLiteral("Слишком длинное значение параметра соединения"));
    dpb.push_back(tag);
    dpb.push_back(static_cast<char>(value.size()));
    dpb.append(value.constData(), static_cast<size_t>(value.size()));
}

// "host:file" and "host/port:file" name a server; a plain path is local.
bool isLocal(const QString& name)
{
    return !name.contains(QLatin1Char(':'));
}

// For a local file that the engine refused: which processes hold it open, in a line to
// add to the server's text; empty when that is not why it was refused.
QString heldBy(const QString& name, const ISC_STATUS* status)
{
    if (!isLocal(name))
        return QString();
    bool alreadyOpened = false;
    bool ioError = false;
    for (const ISC_STATUS* s = status; *s != isc_arg_end; s += 2) {
        if (s[0] == isc_arg_gds && s[1] == isc_already_opened)
            alreadyOpened = true;
        else if (s[0] == isc_arg_gds && s[1] == isc_io_error)
            ioError = true;
        else if (s[0] == isc_arg_cstring)
            ++s;  // length, then the text
    }
    if (!alreadyOpened && !ioError)
        return QString();
    const QStringList who = Engine::holders(name);
    if (who.isEmpty() && !alreadyOpened)
        return QString();
    if (who.isEmpty())
        return QStringLiteral("Файл \"%1\" занят программой другого пользователя или сервером Firebird.").arg(name);
    return QStringLiteral("Файл \"%1\" занят: его держит открытым %2.").arg(name, who.join(QStringLiteral(", ")));
}

} // namespace

Database::Database()
{
    liveDatabases().push_back(this);
}

Database::~Database()
{
    auto& all = liveDatabases();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    try {
        disconnect();
    } catch (...) {
        // The server is gone or refuses the detach: nothing more can be done here.
    }
    for (auto* st : m_statements)
        st->databaseGone();
    for (auto* tr : m_transactions)
        tr->databaseGone();
}

namespace {

// Says which character of a text the code page cannot hold, whole (an emoji is one
// character, not two halves), and in which text, shortened around it when long.
QString unstorableCharacter(const QString& text, qsizetype at)
{
    qsizetype length = 1;
    char32_t code = text.at(at).unicode();
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
        length = 2;
    }
    // A mark that combines with the letter before it is shown on that letter.
    QString shown = text.mid(at, length);
    if (QChar::category(code) == QChar::Mark_NonSpacing && at > 0)
        shown.prepend(text.at(at - 1));
    constexpr qsizetype kAround = 30;
    qsizetype from = std::max<qsizetype>(0, at - kAround);
    qsizetype to = std::min<qsizetype>(text.size(), at + length + kAround);
    if (from > 0 && text.at(from).isLowSurrogate())
        --from;
    if (to < text.size() && text.at(to).isLowSurrogate())
        ++to;
    const QString within = (from > 0 ? QStringLiteral("…") : QString()) + text.mid(from, to - from) +
                           (to < text.size() ? QStringLiteral("…") : QString());
    return QStringLiteral("Знак «%1» (U+%2) в тексте «%3» нельзя записать в кодировке WIN1251 базы данных: "
                          "уберите или замените его.")
        .arg(shown, QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')), within);
}

} // namespace

QString Database::decodeText(const char* data, qsizetype size) const
{
    if (m_utf8)
        return QString::fromUtf8(data, size);
    return Cp1251::decode(data, size);
}

QByteArray Database::encodeText(const QString& text) const
{
    if (m_utf8)
        return text.toUtf8();
    QByteArray out;
    qsizetype bad = -1;
    if (!Cp1251::encode(text, &out, &bad))
        throw DbError(unstorableCharacter(text.normalized(QString::NormalizationForm_C), bad));
    return out;
}

void Database::connect()
{
    if (connected())
        return;
    attachNow();
}

void Database::attachNow()
{
    Engine::setUp();
    // A local file opened without the lock folder every program of the user shares could
    // be opened by another program unknown to this one, and the two would corrupt it.
    if (isLocal(m_name) && !Engine::localFilesRefused().isEmpty())
        throw DbError(Engine::localFilesRefused());
    std::string dpb;
    dpb.push_back(isc_dpb_version1);
    dpb.push_back(isc_dpb_utf8_filename);
    dpb.push_back(0);
    // A server that takes the connection and never answers would otherwise hold the
    // program for minutes.
    dpb.push_back(isc_dpb_connect_timeout);
    dpb.push_back(4);
    for (int i = 0; i < 4; ++i)
        dpb.push_back(static_cast<char>((kConnectTimeout >> (8 * i)) & 0xff));
    bool utf8 = false;
    for (const QString& line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (name.isEmpty())
            continue;
        if (name == QLatin1String("user_name"))
            addDpbString(dpb, isc_dpb_user_name, value.toUtf8());
        else if (name == QLatin1String("password"))
            addDpbString(dpb, isc_dpb_password, value.toUtf8());
        else if (name == QLatin1String("lc_ctype")) {
            addDpbString(dpb, isc_dpb_lc_ctype, value.trimmed().toLatin1());
            utf8 = value.trimmed().compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
        } else if (name == QLatin1String("sql_role_name"))
            addDpbString(dpb, isc_dpb_sql_role_name, value.toUtf8());
        else
            throw DbError(QStringLiteral("Неизвестный параметр соединения: %1").arg(name));
    }
    const QByteArray file = m_name.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    QElapsedTimer took;
    took.start();
    {
        Engine::SignalsHeld held;
        isc_attach_database(status, static_cast<short>(file.size()), file.constData(), &handle,
                            static_cast<short>(dpb.size()), dpb.data());
    }
    if (status[0] == 1 && status[1]) {
        if (handle) {
            ISC_STATUS_ARRAY ignored;
            isc_detach_database(ignored, &handle);
        }
        try {
            throwStatus(status, this);
        } catch (DbError& e) {
            // A server that never answered is refused by the client as any rejected
            // connection; only the time it took tells them apart.
            if (!isLocal(m_name) && took.elapsed() >= kConnectTimeout * 1000 - 250) {
                DbError::Status marked = e.status();
                if (!marked.systemErrors.contains(ETIMEDOUT))
                    marked.systemErrors << ETIMEDOUT;
                e.setStatus(marked);
            }
            const QString held = heldBy(m_name, status);
            if (held.isEmpty())
                throw;
            throw DbError(e.message() + QLatin1Char('\n') + held, e.sqlCode(), e.gdsCode());
        }
    }
    m_handle = handle;
    m_lost = false;
    m_troubleSeen = s_trouble.load();
    Engine::attached();
    m_utf8 = utf8;
}

bool Database::connected() const
{
    auto* self = const_cast<Database*>(this);
    if (m_checking)
        return m_handle != 0;
    const unsigned int trouble = s_trouble.load();
    if (m_handle && m_troubleSeen != trouble) {
        self->m_troubleSeen = trouble;
        ISC_STATUS_ARRAY status;
        isc_db_handle handle = m_handle;
        {
            Engine::SignalsHeld held;
            fb_ping(status, &handle);
        }
        if (status[0] == 1 && status[1]) {
            self->letGoLost();
            self->attachLost();
            if (m_stateChanged)
                m_stateChanged();
            return m_handle != 0;
        }
    }
    if (!m_handle && m_lost && (!m_lastAttempt.isValid() || m_lastAttempt.elapsed() >= 1000)) {
        self->attachLost();
        if (m_handle && m_stateChanged)
            m_stateChanged();
    }
    return m_handle != 0;
}

void Database::noteConnectionTrouble()
{
    ++s_trouble;
    // A window that offers its connect action again learns of the loss once the refusal
    // was shown, not only at the next action.
    if (QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                const std::vector<Database*> all = liveDatabases();
                for (Database* db : all) {
                    const auto& live = liveDatabases();
                    if (std::find(live.begin(), live.end(), db) != live.end() && db->m_stateChanged)
                        db->connected();
                }
            },
            Qt::QueuedConnection);
    }
}

// The attachment is dead: what was open on it goes without a word to the server (there is
// none to hear it), and nothing of it is done again.
void Database::letGoLost()
{
    m_checking = true;
    isc_db_handle dead = m_handle;
    m_handle = 0;
    m_lost = true;
    std::vector<Transaction*> transactions = m_transactions;
    for (auto* tr : transactions) {
        try {
            if (tr->active())
                tr->rollback();
        } catch (const std::exception&) {
            // Rolled back by the server's going away.
        }
    }
    for (auto* st : m_statements)
        st->unprepare();
    ISC_STATUS_ARRAY status;
    {
        Engine::SignalsHeld held;
        isc_detach_database(status, &dead);
    }
    m_checking = false;
}

void Database::attachLost()
{
    m_checking = true;
    m_lastAttempt.start();
    try {
        attachNow();
    } catch (const std::exception&) {
        // Still unreachable: the next look tries again, and the action that needs the
        // connection says why it could not.
    }
    m_checking = false;
}

void Database::disconnect()
{
    m_lost = false;
    if (!m_handle)
        return;
    // After a signal a detach can spin inside the engine; its own shutdown ends every
    // attachment of the process at once, rolling back what is not committed.
    if (Engine::quitRequested())
        Engine::shutDown();
    if (Engine::isDown()) {
        for (auto* st : m_statements)
            st->databaseGone();
        for (auto* tr : m_transactions)
            tr->databaseGone();
        m_statements.clear();
        m_transactions.clear();
        m_defaultTransaction = nullptr;
        m_handle = 0;
        return;
    }
    // Transactions end with their default action before the attachment goes away.
    std::vector<Transaction*> transactions = m_transactions;
    for (auto* tr : transactions) {
        if (tr->active())
            tr->end();
    }
    for (auto* st : m_statements)
        st->unprepare();
    ISC_STATUS_ARRAY status;
    {
        Engine::SignalsHeld held;
        isc_detach_database(status, &m_handle);
    }
    m_handle = 0;
    checkStatus(status, this);
}

void Database::attach(Transaction* tr)
{
    if (std::find(m_transactions.begin(), m_transactions.end(), tr) == m_transactions.end())
        m_transactions.push_back(tr);
}

void Database::detach(Transaction* tr)
{
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), tr), m_transactions.end());
    if (m_defaultTransaction == tr)
        m_defaultTransaction = nullptr;
}

void Database::attach(StatementCore* st)
{
    if (std::find(m_statements.begin(), m_statements.end(), st) == m_statements.end())
        m_statements.push_back(st);
}

void Database::detach(StatementCore* st)
{
    m_statements.erase(std::remove(m_statements.begin(), m_statements.end(), st), m_statements.end());
}

} // namespace qw
