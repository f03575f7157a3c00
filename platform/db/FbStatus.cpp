#include "platform/db/FbStatus.h"

#include "platform/text/Cp1251.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

namespace qw {

namespace {

// Status texts arrive in the connection's character set, but messages the server makes
// itself (and texts from a database whose metadata is UTF-8) can come as UTF-8: take
// valid UTF-8 with non-ASCII bytes as UTF-8, anything else as the connection's set.
QString decodeLine(const QByteArray& bytes, const Database* db)
{
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    if (db)
        return db->decodeText(bytes.constData(), bytes.size());
    return Cp1251::decode(bytes);
}

// Through a server the operating system's error arrives as the server's text for it, not as
// its number: the number is found again from that text, as a Linux server (its C locale)
// or a Windows server words the errors that are told apart. 0 when it is none of them.
long systemErrorOfText(const QByteArray& text)
{
    static const QHash<QByteArray, long> known = [] {
        QHash<QByteArray, long> m;
        const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
        for (long e : {ENOSPC, EDQUOT, EFBIG, EROFS, EACCES, EPERM, ENOENT, ENOTDIR, EIO}) {
            const char* t = c ? ::strerror_l(int(e), c) : std::strerror(int(e));
            m.insert(QByteArray(t).toLower(), e);
        }
        if (c)
            ::freelocale(c);
        m.insert("there is not enough space on the disk.", ENOSPC);
        m.insert("the disk is full.", ENOSPC);
        m.insert("access is denied.", EACCES);
        m.insert("the media is write protected.", EROFS);
        m.insert("the system cannot find the file specified.", ENOENT);
        m.insert("the system cannot find the path specified.", ENOENT);
        return m;
    }();
    return known.value(text.trimmed().toLower(), 0);
}

// The arguments of the status vector, for telling refusals apart without reading the
// engine's English.
DbError::Status statusArguments(const ISC_STATUS* status, const Database* db)
{
    DbError::Status out;
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        switch (kind) {
        case isc_arg_gds:
            out.codes << static_cast<long>(*p++);
            break;
        case isc_arg_number:
            out.numbers << static_cast<long>(*p++);
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
        case isc_arg_sql_state: {
            const char* text = reinterpret_cast<const char*>(*p++);
            if (kind == isc_arg_string && text)
                out.strings << decodeLine(QByteArray(text), db);
            if (kind == isc_arg_interpreted && text) {
                if (const long e = systemErrorOfText(QByteArray(text)))
                    out.systemErrors << e;
            }
            break;
        }
        case isc_arg_cstring: {
            const auto length = static_cast<qsizetype>(*p++);
            const char* text = reinterpret_cast<const char*>(*p++);
            if (text)
                out.strings << decodeLine(QByteArray(text, length), db);
            break;
        }
        case isc_arg_unix:
            out.systemErrors << static_cast<long>(*p++);
            break;
        default:
            // Other kinds (warnings, other systems' codes) carry one value each.
            ++p;
            break;
        }
    }
    return out;
}

} // namespace

void throwStatus(const ISC_STATUS* status, const Database* db)
{
    QStringList lines;
    const ISC_STATUS* vector = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        lines << decodeLine(QByteArray(buffer), db);
    const int sqlCode = static_cast<int>(isc_sqlcode(status));
    const long gds = status[0] == 1 ? static_cast<long>(status[1]) : 0;
    DbError error(lines.join(QLatin1Char('\n')), sqlCode, gds);
    error.setStatus(statusArguments(status, db));
    throw error;
}

void checkStatus(const ISC_STATUS* status, const Database* db)
{
    if (status[0] == 1 && status[1] != 0)
        throwStatus(status, db);
}

} // namespace qw
