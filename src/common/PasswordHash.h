#pragma once

#include "common/AppError.h"

#include <QString>

namespace password {

// Hashing could not run (the library failed to start, or too little memory).
class HashError : public AppError {
public:
    using AppError::AppError;
};

// Salted Argon2id hash of a password, in libsodium's self-describing text form.
// Throws HashError.
QString hash(const QString& password);

// True when password (taken exactly as typed, blanks included) matches the hash.
// A stored value that is not such a hash never matches.
bool verify(const QString& password, const QString& storedHash);

} // namespace password
