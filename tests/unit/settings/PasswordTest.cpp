// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/Password.h"

#include <gtest/gtest.h>

namespace {

// Checks which texts HashPassword stores and which typed passwords PasswordMatches accepts for
// them: salted digests, older plain texts and the empty text that means no password. Digests are
// checked through PasswordMatches, because hashing the same password twice gives different texts.
TEST(Password, TheEmptyPasswordIsStoredAsTheEmptyText)
{
    EXPECT_EQ(HashPassword(QString()), QString());
    EXPECT_EQ(HashPassword(QStringLiteral("")), QString());
}

TEST(Password, ADigestIsSaltedAndChecksExactly)
{
    const QString password = QStringLiteral("Tr\u00fcffel 42!");
    const QString stored = HashPassword(password);
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$"))) << stored.toStdString();
    EXPECT_TRUE(IsPasswordDigest(stored));
    EXPECT_FALSE(stored.contains(password));
    EXPECT_NE(HashPassword(password), stored) << "each save draws a new salt";

    EXPECT_TRUE(PasswordMatches(password, stored));
    // Each text misses by one thing: letter case, the last character, an extra space, or
    // everything. The last one types the digest itself, which must not open the lock.
    for (const QString& wrong :
         {QStringLiteral("tr\u00fcffel 42!"), QStringLiteral("Tr\u00fcffel 42"),
          QStringLiteral("Tr\u00fcffel 42! "), QString(), stored})
        EXPECT_FALSE(PasswordMatches(wrong, stored)) << wrong.toStdString();
}

TEST(Password, StoredForms)
{
    struct Case
    {
        const char* label;
        QString typed;
        QString stored;
        bool matches;
    };
    const Case cases[] = {
        {"no password", QStringLiteral("anything"), QString(), true},
        {"no password, nothing typed", QString(), QString(), true},
        {"older plain form", QStringLiteral("secret"), QStringLiteral("secret"), true},
        {"older plain form is case-sensitive", QStringLiteral("Secret"), QStringLiteral("secret"),
         false},
        {"older plain form, nothing typed", QString(), QStringLiteral("secret"), false},
        {"damaged digest", QStringLiteral("secret"), QStringLiteral("$argon2id$v=19$garbage"),
         false},
        {"digest too long", QStringLiteral("x"),
         QStringLiteral("$argon2id$") + QString(500, QLatin1Char('a')), false},
    };
    // An empty stored text matches any input. A text that begins like a digest but is broken or
    // too long matches neither input tried.
    for (const Case& c : cases)
        EXPECT_EQ(PasswordMatches(c.typed, c.stored), c.matches) << c.label;
}

// Digests made outside the program, by the reference Argon2 command-line tool
// (`printf '%s' PASSWORD | argon2 SALT -id -t T -k KIB -p 1 -e`), so that a
// change of encoding on both sides of the check cannot pass unseen.
TEST(Password, MatchesDigestsMadeByTheReferenceTool)
{
    struct Case
    {
        const char* label;
        QString password;
        QString digest;
    };
    const Case cases[] = {
        {"the program's own cost, ASCII", QStringLiteral("secret"),
         QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$bHVtZXRzYWx0bHVtZXRz$"
                        "8v79D/E7ijpvD0/MpBHSx6f3waUItwfB9Df0tTi9SLQ")},
        {"a cheaper cost, the password as UTF-8", QStringLiteral("Tr\u00fcffel 42!"),
         QStringLiteral("$argon2id$v=19$m=4096,t=3,p=1$c2FsdCBvZiB0aGUgdGVzdA$"
                        "+AzMO1KXf4KDaY53zc325d3nDAjFvcp+goh3lm8KStc")},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsPasswordDigest(c.digest)) << c.label;
        EXPECT_TRUE(PasswordMatches(c.password, c.digest)) << c.label;
        EXPECT_FALSE(PasswordMatches(c.password + QLatin1Char('x'), c.digest)) << c.label;
    }
    // The same password's Latin-1 bytes gave this digest: it must not match.
    EXPECT_FALSE(
        PasswordMatches(QStringLiteral("Tr\u00fcffel 42!"),
                        QStringLiteral("$argon2id$v=19$m=4096,t=3,p=1$c2FsdCBvZiB0aGUgdGVzdA$"
                                       "aCCw6XerBl5RvsBrhUB8/sQXwUfPxnN8sjQCxtw1MmU")));
}

} // namespace
