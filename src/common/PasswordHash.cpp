/*
 * Wraps libsodium's Argon2id string hashing. The library is started once per process before any
 * hash or check, and failures come back as HashError.
 */
#include "common/PasswordHash.h"

#include <sodium.h>

namespace password {

namespace {
void initSodium() {
    // The static runs sodium_init only on first use. If that failed, every later call throws again
    // without retrying.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw HashError(QStringLiteral("libsodium 初始化失败"));
}
} // namespace

QString hash(const QString& password) {
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw HashError(QStringLiteral("内存不足，无法计算密码散列"));
    // The encoded hash is plain ASCII, so Latin-1 carries it unchanged, and verify converts it
    // back with toLatin1.
    return QString::fromLatin1(out);
}

bool verify(const QString& password, const QString& storedHash) {
    // An empty stored value is refused before the library is started.
    if (storedHash.isEmpty())
        return false;
    initSodium();
    const QByteArray hashText = storedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace password
