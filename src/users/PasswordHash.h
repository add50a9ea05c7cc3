#pragma once

#include <QString>

namespace users {

// Salted Argon2id hash of a password, in libsodium's self-describing text form.
QString hashPassword(const QString& password);

// True when password (taken exactly as typed, blanks included) matches the hash.
// A stored value that is not such a hash never matches.
bool verifyPassword(const QString& password, const QString& storedHash);

} // namespace users
