// SPDX-License-Identifier: GPL-3.0-or-later
#include "Password.h"

#include "Errors.h"

#include <QByteArray>

#include <mutex>
#include <sodium.h>

namespace {

// Makes the stored form of a password and checks typed text against it with libsodium.
// HashPassword and PasswordMatches first settle the cases that need no hashing, then call
// initSodium before other library calls and hold the password's UTF-8 bytes in a SecretBytes,
// which also wipes them when an exception leaves the function.
void initSodium()
{
    static std::once_flag once;
    // A throw leaves the flag unset, so the next call tries the start again.
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw Exception(QStringLiteral("The password functions could not be started"));
    });
}

// Wipes the UTF-8 copy of a password when it goes out of scope.
class SecretBytes
{
public:
    explicit SecretBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    // QByteArray shares its buffer between copies and detaches on a non-const data(), so wiping
    // one of two copies would leave the other's bytes in memory.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

QString HashPassword(const QString& password)
{
    if (password.isEmpty())
        return QString();
    initSodium();
    const SecretBytes secret(password);
    char digest[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(digest, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Exception(QStringLiteral("Out of memory"));
    return QString::fromLatin1(digest);
}

bool IsPasswordDigest(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) ||
           stored.startsWith(QLatin1String("$argon2i$"));
}

bool PasswordMatches(const QString& typed, const QString& stored)
{
    if (stored.isEmpty())
        return true;
    if (!IsPasswordDigest(stored))
        return typed == stored;
    initSodium();
    const QByteArray digest = stored.toLatin1();
    // The constant counts the closing NUL, so a longer text cannot be a digest.
    if (digest.size() >= crypto_pwhash_STRBYTES)
        return false;
    const SecretBytes secret(typed);
    return crypto_pwhash_str_verify(digest.constData(), secret.data(), secret.size()) == 0;
}
