#pragma once

#include <QString>

// Passwords of the user table. A stored value "pbkdf2-sha256$<iterations>$<salt>$<key>"
// (salt and key in base64) is a salted PBKDF2-HMAC-SHA256 hash; any other stored value is
// a password kept as it was typed, as older tables hold them, and is compared as it is.
namespace PasswordHash {

QString hash(const QString& password, int iterations = 10000);
bool isHashed(const QString& stored);
bool verify(const QString& password, const QString& stored);

} // namespace PasswordHash
