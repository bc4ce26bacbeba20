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

} // namespace
