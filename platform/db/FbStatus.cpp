#include "platform/db/FbStatus.h"

#include "platform/text/Cp1251.h"
#include "platform/db/Database.h"

#include <QStringDecoder>
#include <QStringList>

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
    throw DbError(lines.join(QLatin1Char('\n')), sqlCode, gds);
}

void checkStatus(const ISC_STATUS* status, const Database* db)
{
    if (status[0] == 1 && status[1] != 0)
        throwStatus(status, db);
}

} // namespace qw
