// SPDX-License-Identifier: GPL-3.0-or-later
// The fast way of adding a whole tree must give exactly what adding its movies
// one by one gives, for any starting list.
#include "platform/fake/FakeFolderBrowser.h"
#include "platform/fake/FakeMountTable.h"
#include "platform/fake/FakeShell.h"
#include "shared/MovieList.h"
#include "shared/TextListFile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace {

// The plain one-by-one insertion: look up the path, then walk to the first
// name that sorts after the new one.
class ReferenceList
{
public:
    // Takes the starting list as it is, unsorted and with repeated paths, and builds the names in
    // step with it so that one index serves both lists.
    explicit ReferenceList(const QStringList& paths, int selected)
        : m_paths(paths), m_selected(selected)
    {
        m_order.setCaseSensitivity(Qt::CaseSensitive);
        for (const QString& path : paths)
            m_names.append(MovieList::nameOfPath(path));
    }

    void add(const QString& path)
    {
        // Compares the full path as text, so a movie with the same name in another folder is still
        // added.
        if (m_paths.contains(path))
            return;
        const QString name = MovieList::nameOfPath(path);
        qsizetype position = m_names.size();
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            // Strictly greater puts a new name behind its equals, which keeps them in the order
            // they were offered. The walk stops at the first greater name even in an unsorted
            // list: adding b to c, a gives b, c, a.
            if (m_order.compare(m_names.at(i), name) > 0) {
                position = i;
                break;
            }
        }
        m_paths.insert(position, path);
        m_names.insert(position, name);
        // Keeps the same movie selected: with index 2, an insertion at 2 or before moves it to 3
        // and one at 3 leaves it. With -1 the condition never holds, so no selection stays no
        // selection.
        if (m_selected >= position)
            ++m_selected;
    }

    QStringList m_paths;
    QStringList m_names;
    int m_selected;
    // QLocale() is the default at the moment of construction, so a LocaleScope must be in place
    // before the list is built.
    QCollator m_order{QLocale()};
};

// Names from a tiny alphabet so that equal names, names equal under the
// collator but not as text (composed and decomposed accents), case variants
// and duplicate paths are all frequent.
class RandomPaths
{
public:
    // A fixed seed repeats the same sequence with the same standard library, so a failing case can
    // be run again.
    explicit RandomPaths(unsigned seed) : m_random(seed) {}

    QString name()
    {
        static const QStringList pieces{
            "a", "b", "B", "1", ".", " ", QStringLiteral(u"\u00e9"), QStringLiteral(u"e\u0301"),
            "E", "z"};
        static const QStringList extensions{".swf", ".SWF", ".Swf"};
        QString name;
        // Gives 0 to 3 pieces; with none, the name is just the extension, such as ".swf".
        const int length = pick(4);
        for (int i = 0; i < length; ++i)
            name += pieces.at(pick(static_cast<int>(pieces.size())));
        return name + extensions.at(pick(3));
    }

    QString path()
    {
        static const QStringList folders{"/m", "/m/s", "/other", "/x/y/z", "/"};
        const QString folder = folders.at(pick(static_cast<int>(folders.size())));
        // The folder "/" already ends in a slash, so "/" and "a.swf" give "/a.swf" and not
        // "//a.swf".
        return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + name();
    }

    QStringList paths(int count)
    {
        QStringList result;
        for (int i = 0; i < count; ++i)
            result.append(path());
        return result;
    }

    // The distribution includes both ends, hence bound - 1; bound must be at least 1.
    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

private:
    std::mt19937 m_random;
};

class LocaleScope
{
public:
    // m_saved is initialised before this body runs, so it holds the previous default when the new
    // one is set.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_saved;
};

struct BulkCase
{
    const char* locale;
    unsigned seed;
    int existing;
    int added;
};

class MovieListBulk : public ::testing::TestWithParam<BulkCase>
{
protected:
    FakeFolderBrowser m_browser;
    FakeShell m_shell;
    FakeMountTable m_mounts;
};

TEST_P(MovieListBulk, MatchesOneByOneInsertion)
{
    const BulkCase& c = GetParam();
    // Must come before the reference list, whose collator takes the default locale when it is
    // built.
    const LocaleScope locale{QLocale(QString::fromLatin1(c.locale))};
    RandomPaths random(c.seed);

    // An unsorted starting list that may hold the same path twice.
    const QStringList start = random.paths(c.existing);
    // Covers the case of no selection too: with two starting paths, pick(3) - 1 gives -1, 0 or 1.
    const int selected = start.isEmpty() ? -1 : random.pick(static_cast<int>(start.size()) + 1) - 1;
    const QStringList offered = random.paths(c.added);

    // Loading keeps the file's order and its duplicate lines.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("ScreenSaver.lit"));
    SaveTextList(file, start);
    MovieList list(m_browser, m_shell, m_mounts);
    list.Load(file, QString());
    list.select(selected);
    // Fatal, because if loading had changed the list, the two sides would start from different
    // contents and the comparison would mean nothing.
    ASSERT_EQ(list.paths(), start);

    ReferenceList reference(start, selected);
    for (const QString& path : offered)
        reference.add(path);
    list.addScannedPaths(offered);

    // Equal sizes are required first, since the search for a difference uses one index for both
    // lists.
    ASSERT_EQ(list.paths().size(), reference.m_paths.size());
    // Comparing to a bool keeps a failure from printing thousands of paths; the search for the
    // first difference runs just when the check fails.
    EXPECT_TRUE(list.paths() == reference.m_paths) << "first difference at " << [&] {
        for (qsizetype i = 0; i < list.paths().size(); ++i)
            if (list.paths().at(i) != reference.m_paths.at(i))
                return i;
        return qsizetype(-1);
    }();
    EXPECT_EQ(list.names(), reference.m_names);
    EXPECT_EQ(list.selectedIndex(), reference.m_selected);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, MovieListBulk,
    ::testing::Values(BulkCase{"en_US", 1, 0, 500}, BulkCase{"en_US", 2, 300, 2000},
                      BulkCase{"en_US", 3, 2000, 300}, BulkCase{"C", 4, 300, 2000},
                      BulkCase{"sv_SE", 5, 1000, 1000}, BulkCase{"de_DE", 6, 50, 3000}),
    [](const ::testing::TestParamInfo<BulkCase>& info) {
        return std::string(info.param.locale) + "_seed" + std::to_string(info.param.seed);
    });

// The same on a real folder tree, against a plain recursive walk.
void referenceWalk(const QString& folder, QStringList& out)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Subfolders are walked before the folder's own movies are added. The order decides the result
    // for equal names, because add() puts later ones behind earlier ones.
    for (const QFileInfo& entry : entries)
        if (entry.isDir())
            referenceWalk(folder + QLatin1Char('/') + entry.fileName(), out);
    for (const QFileInfo& entry : entries)
        if (!entry.isDir() && entry.fileName().endsWith(QLatin1String(".swf"), Qt::CaseInsensitive))
            out.append(folder + QLatin1Char('/') + entry.fileName());
}

TEST(MovieListTree, AddingATreeMatchesOneByOneInsertion)
{
    const LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    for (const unsigned seed : {11u, 12u}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        RandomPaths random(seed);
        QStringList folders{dir.path()};
        for (int i = 0; i < 60; ++i) {
            // Choosing the parent among all folders made so far gives branches of varying depth;
            // about one folder in five is hidden.
            const QString parent = folders.at(random.pick(static_cast<int>(folders.size())));
            const QString folder =
                parent + QLatin1Char('/') +
                (random.pick(5) == 0 ? QStringLiteral(".d%1") : QStringLiteral("d%1")).arg(i);
            ASSERT_TRUE(QDir().mkpath(folder));
            folders.append(folder);
        }
        QStringList files;
        for (int i = 0; i < 3000; ++i) {
            const QString folder = folders.at(random.pick(static_cast<int>(folders.size())));
            const QString name =
                random.pick(10) == 0 ? QStringLiteral("x%1.txt").arg(i) : random.name();
            // The same folder and name can come up twice and then open the same file, so the tree
            // may hold fewer than 3000 files while the list still has 3000 entries.
            QFile file(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            files.append(file.fileName());
        }

        // An unsorted list that already holds some of the tree's movies.
        QStringList start = random.paths(200);
        for (int i = 0; i < 100; ++i)
            start.insert(random.pick(static_cast<int>(start.size())), files.at(random.pick(3000)));

        FakeFolderBrowser browser;
        FakeShell shell;
        FakeMountTable mounts;
        MovieList list(browser, shell, mounts);
        list.addScannedPaths(start);
        list.select(5);
        // Starts from the list's actual content and not from start, because adding has already
        // placed the paths and dropped repeated ones.
        ReferenceList reference(list.paths(), 5);

        QStringList walked;
        referenceWalk(dir.path(), walked);
        for (const QString& path : walked)
            reference.add(path);

        // The fake browser hands this folder to AddFolder in place of a user's choice, so the
        // whole path from choosing to adding is run.
        browser.answer = dir.path();
        list.AddFolder(nullptr);

        // Both seeds run inside one test, so the message has to say which of them failed.
        EXPECT_EQ(list.paths(), reference.m_paths) << "seed " << seed;
        EXPECT_EQ(list.names(), reference.m_names) << "seed " << seed;
        EXPECT_EQ(list.selectedIndex(), reference.m_selected) << "seed " << seed;
    }
}

} // namespace
