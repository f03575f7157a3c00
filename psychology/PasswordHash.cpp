#include "psychology/PasswordHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

#include <stdexcept>

namespace PasswordHash {

namespace {

const QString kPrefix = QStringLiteral("pbkdf2-sha256");
constexpr int kKeyLength = 32;
constexpr int kMaxIterations = 1000000;  // a stored value must not stall the login

// The crypto library's PBKDF2: several times faster than a loop of Qt's HMAC, which
// matters at hundreds of thousands of iterations per login.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations, int length)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(key.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString hash(const QString& password, int iterations)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    const QByteArray key = derive(password, salt, iterations, kKeyLength);
    return QStringList{kPrefix, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(key.toBase64())}
        .join(QLatin1Char('$'));
}

bool isHashed(const QString& stored)
{
    return stored.startsWith(kPrefix + QLatin1Char('$'));
}

bool needsRehash(const QString& stored)
{
    if (!isHashed(stored))
        return true;
    bool ok = false;
    const int iterations = stored.section(QLatin1Char('$'), 1, 1).toInt(&ok);
    return !ok || iterations < kIterations;
}

bool verify(const QString& password, const QString& stored)
{
    if (!isHashed(stored)) {
        // Digests of equal length, so the time taken says nothing about where or whether
        // the texts differ, nor about the stored length.
        const auto digest = [](const QString& s) {
            return QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha256);
        };
        return sameBytes(digest(password), digest(stored)) && !stored.isEmpty();
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() < 16 || key.decoded.size() > 64)
        return false;
    return sameBytes(derive(password, salt.decoded, iterations, static_cast<int>(key.decoded.size())),
                     key.decoded);
}

} // namespace PasswordHash
