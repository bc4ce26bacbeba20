// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/characters/CharacterLibrary.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace CharacterLibrary;

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// A library "Lumets" holding a.swf, b.swf and c.swf (written in another
// order than the name order), and a file of the same name as one of them
// outside it.
class ChooseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("Lumets"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("elsewhere"))));
        for (const char* name : {"c.swf", "a.swf", "b.swf"})
            ASSERT_TRUE(touch(m_folder + QLatin1Char('/') + QLatin1String(name)));
        ASSERT_TRUE(touch(m_dir.filePath(QStringLiteral("elsewhere/b.swf"))));
        m_names = Names(m_folder);
        ASSERT_EQ(m_names, (QStringList{QStringLiteral("a.swf"), QStringLiteral("b.swf"),
                                        QStringLiteral("c.swf")}));
    }

    QString inLibrary(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    QString choose(int mode, const QString& stored, const QStringList& names)
    {
        return Choose(m_folder, names, mode, stored, m_random);
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QStringList m_names;
    QRandomGenerator m_random{42};
};

struct ChooseCase
{
    const char* name;
    int mode;
    const char* stored; // "<lib>/" and "<dir>/" stand for the library and the test folder
    const char* expected;
};

void PrintTo(const ChooseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChooseRows : public ChooseTest, public ::testing::WithParamInterface<ChooseCase>
{
protected:
    QString expand(const char* text) const
    {
        QString s = QString::fromUtf8(text);
        s.replace(QStringLiteral("<lib>/"), m_folder + QLatin1Char('/'));
        s.replace(QStringLiteral("<dir>/"), m_dir.path() + QLatin1Char('/'));
        return s;
    }
};

TEST_P(ChooseRows, picksTheExpectedFile)
{
    const ChooseCase& c = GetParam();
    EXPECT_EQ(choose(c.mode, expand(c.stored), m_names), expand(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChooseRows,
    ::testing::Values(
        // In order: the file after the stored one, after the last the first.
        ChooseCase{"orderNext", 1, "<lib>/b.swf", "<lib>/c.swf"},
        ChooseCase{"orderWrapsAround", 1, "<lib>/c.swf", "<lib>/a.swf"},
        ChooseCase{"orderIgnoresLetterCase", 1, "<lib>/B.SWF", "<lib>/c.swf"},
        ChooseCase{"orderTakesOnlyTheName", 1, "<dir>/elsewhere/b.swf", "<lib>/c.swf"},
        ChooseCase{"orderUnknownName", 1, "<lib>/zzz.swf", "<lib>/default.swf"},
        ChooseCase{"orderNothingStored", 1, "", "<lib>/default.swf"},
        // Assigned: the stored file itself while it exists.
        ChooseCase{"assignedLibraryFile", 3, "<lib>/b.swf", "<lib>/b.swf"},
        ChooseCase{"assignedOutsideFile", 3, "<dir>/elsewhere/b.swf", "<dir>/elsewhere/b.swf"},
        ChooseCase{"assignedMissingFile", 3, "<lib>/gone.swf", "<lib>/default.swf"},
        ChooseCase{"assignedFolderIsNoFile", 3, "<dir>/elsewhere", "<lib>/default.swf"},
        ChooseCase{"assignedNothingStored", 3, "", "<lib>/default.swf"},
        // Any other mode is the assigned one.
        ChooseCase{"modeZero", 0, "<dir>/elsewhere/b.swf", "<dir>/elsewhere/b.swf"},
        ChooseCase{"modeNegative", -1, "<lib>/a.swf", "<lib>/a.swf"},
        ChooseCase{"modeTooLarge", 4, "<lib>/gone.swf", "<lib>/default.swf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChooseTest, emptyOrMissingLibraryFallsBackToTheDefaultInEveryMode)
{
    for (int mode : {1, 2, 3})
        EXPECT_EQ(choose(mode, inLibrary(QStringLiteral("gone.swf")), {}),
                  inLibrary(QStringLiteral("default.swf")))
            << mode;
}

TEST_F(ChooseTest, randomDrawsEveryLibraryFileFromTheGivenGenerator)
{
    QSet<QString> drawn;
    for (int i = 0; i < 200; ++i) {
        const QString path = choose(2, QString(), m_names);
        ASSERT_TRUE(m_names.contains(path.mid(m_folder.size() + 1))) << path.toStdString();
        ASSERT_TRUE(path.startsWith(m_folder + QLatin1Char('/')));
        drawn.insert(path);
    }
    EXPECT_EQ(drawn.size(), 3);

    // The same seed gives the same draws: the choice comes from the
    // generator, nothing else.
    QRandomGenerator first(7), second(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Choose(m_folder, m_names, 2, QString(), first),
                  Choose(m_folder, m_names, 2, QString(), second));
}

TEST_F(ChooseTest, randomWithOneFileTakesIt)
{
    EXPECT_EQ(choose(2, inLibrary(QStringLiteral("c.swf")), {QStringLiteral("b.swf")}),
              inLibrary(QStringLiteral("b.swf")));
}

TEST(CharacterNames, exactNameWinsOverOneThatDiffersInCaseOnly)
{
    const QStringList names{QStringLiteral("B.swf"), QStringLiteral("b.swf"),
                            QStringLiteral("c.swf")};
    EXPECT_EQ(IndexOfName(names, QStringLiteral("b.swf")), 1);
    EXPECT_EQ(IndexOfName(names, QStringLiteral("B.swf")), 0);
    EXPECT_EQ(IndexOfName(names, QStringLiteral("C.SWF")), 2);
    EXPECT_EQ(IndexOfName(names, QStringLiteral("d.swf")), -1);
    EXPECT_EQ(IndexOfName(names, QString()), -1);
}

TEST(CharacterNames, currentIndexOnlyForAFileOfTheLibraryFolder)
{
    const QString folder = QStringLiteral("/app/Lumets");
    const QStringList names{QStringLiteral("a.swf"), QStringLiteral("b.swf")};
    const struct
    {
        const char* lumetFile;
        qsizetype index;
    } rows[] = {
        {"/app/Lumets/b.swf", 1},   {"/app/Lumets/a.swf", 0},
        {"/app/Lumets/B.SWF", 1},   {"/app/elsewhere/b.swf", -1},
        {"/app/LumetsX/b.swf", -1}, {"/app/Lumets/sub/b.swf", -1},
        {"/app/Lumets/c.swf", -1},  {"", -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CurrentIndex(folder, names, QString::fromUtf8(row.lumetFile)), row.index)
            << row.lumetFile;
}

TEST(CharacterNames, menuCaptionShowsAmpersandsAsTheyAre)
{
    EXPECT_EQ(MenuCaption(QStringLiteral("R&D.swf")), QStringLiteral("R&&D.swf"));
    EXPECT_EQ(MenuCaption(QStringLiteral("plain.swf")), QStringLiteral("plain.swf"));
}

} // namespace
