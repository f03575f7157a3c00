#pragma once

#include <QString>

// Passwords of the user table. A stored value "pbkdf2-sha256$<iterations>$<salt>$<key>"
// (salt and key in base64) is a salted PBKDF2-HMAC-SHA256 hash; the iteration count is
// part of the value, so hashes made with an older count still verify. Any other stored
// value is a password kept as it was typed, as older tables hold them, and is compared
// as it is (in constant time); the login replaces such a value, and a hash of an older
// count, by a new hash.
namespace PasswordHash {

// The count new hashes are made with (the current recommendation for PBKDF2-SHA256).
constexpr int kIterations = 600000;

QString hash(const QString& password, int iterations = kIterations);
bool isHashed(const QString& stored);
// Whether a stored value that verified should be replaced by a new hash: a password kept
// as typed, or a hash made with fewer iterations than new ones get.
bool needsRehash(const QString& stored);
bool verify(const QString& password, const QString& stored);

} // namespace PasswordHash
