// SPDX-License-Identifier: GPL-3.0-or-later
#include "nimbra/MovieChoice.h"

#include "tests/support/CaseName.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Entries are short names; the ones in `present` exist.
MovieChoice makeChoice(int playMode, const QString& current, const QStringList& list,
                       const QSet<QString>& present, qint64 seconds = 1000)
{
    MovieChoice::Settings settings;
    settings.playMode = playMode;
    // Two callables stand in for the disk and the clock, so a case depends on its arguments alone.
    // They capture by value because the returned choice outlives this call.
    return MovieChoice(
        settings, current, list, [present](const QString& path) { return present.contains(path); },
        [seconds] { return seconds; });
}

struct OrderCase
{
    const char* what;
    QStringList list;
    QSet<QString> present;
    QString current;
    int want;              // index returned
    QStringList keptAfter; // the list in memory afterwards
};

class NextInOrderTest : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(NextInOrderTest, PicksTheNextPlayableEntryAndDropsMissingOnes)
{
    const OrderCase& c = GetParam();
    MovieChoice choice = makeChoice(1, c.current, c.list, c.present);
    EXPECT_EQ(choice.NextInOrder(c.current), c.want);
    EXPECT_EQ(choice.playList(), c.keptAfter);
}

const QStringList abc{"A", "B", "C"};

INSTANTIATE_TEST_SUITE_P(
    Cases, NextInOrderTest,
    ::testing::Values(
        OrderCase{"after_the_current_one", abc, {"A", "B", "C"}, "B", 2, abc},
        OrderCase{"wraps_round_to_the_first", abc, {"A", "B", "C"}, "C", 0, abc},
        OrderCase{"not_listed_starts_at_the_first", abc, {"A", "B", "C"}, "X", 0, abc},
        OrderCase{"empty_current_finds_nothing", abc, {"A", "B", "C"}, "", -1, abc},
        OrderCase{"empty_list_finds_nothing", {}, {}, "A", -1, {}},
        OrderCase{"the_only_playable_file_comes_back", abc, {"B"}, "B", 0, {"B"}},
        OrderCase{"skips_a_missing_entry", abc, {"A", "C"}, "A", 1, {"A", "C"}},
        OrderCase{"missing_last_entry_wraps_round", abc, {"A", "B"}, "B", 0, {"A", "B"}},
        OrderCase{
            "missing_entries_at_both_ends", {"A", "B", "C", "D"}, {"B", "C"}, "C", 0, {"B", "C"}},
        OrderCase{"all_missing", abc, {}, "B", -1, {}},
        // Entry names are compared exactly: another case is another file.
        OrderCase{"letter_case_matters", abc, {"A", "B", "C"}, "b", 0, abc}),
    caseName<OrderCase>);

TEST(MovieChoiceTest, OrderModeStartsAfterTheStoredMovieAndGoesOnFromThere)
{
    // The stored "ScreenSaverFile" is B: this run plays C, the next one A.
    MovieChoice choice = makeChoice(1, "B", abc, {"A", "B", "C"});
    choice.chooseNext();
    EXPECT_EQ(choice.currentFile(), "C");
    // The second call goes on from C, the choice's own last result, not from the stored B, and
    // wraps round to the first entry.
    choice.chooseNext();
    EXPECT_EQ(choice.currentFile(), "A");
}

TEST(MovieChoiceTest, FixedAndUnknownModesNeverChangeTheMovie)
{
    // Modes 1 and 2 are the ones that move on in these tests. The values here, a negative one
    // included, must leave both the movie and the list untouched, so no entry is dropped either.
    for (int mode : {0, 3, 4, -1}) {
        MovieChoice choice = makeChoice(mode, "B", abc, {"A", "B", "C"});
        choice.chooseNext();
        EXPECT_EQ(choice.currentFile(), "B") << "mode " << mode;
        EXPECT_EQ(choice.playList(), abc) << "mode " << mode;
    }
}

TEST(MovieChoiceTest, NothingLeftKeepsTheCurrentMovie)
{
    // None of the three files exists, so the search empties the list. The old name stays as the
    // current file, and currentFileExists is what tells a caller that it cannot be played.
    MovieChoice choice = makeChoice(1, "B", abc, {});
    choice.chooseNext();
    EXPECT_EQ(choice.currentFile(), "B");
    EXPECT_FALSE(choice.currentFileExists());
    EXPECT_TRUE(choice.playList().isEmpty());
}

TEST(MovieChoiceTest, RandomDropsMissingPicksAndReturnsAPlayableOne)
{
    const QStringList list{"A", "B", "C", "D", "E", "F"};
    // The clock value varies the draw, so fifty values try many orders of hitting missing files. D
    // alone exists; whichever entries are drawn first must be dropped and the draw repeated until
    // D comes up.
    for (qint64 seconds = 0; seconds < 50; ++seconds) {
        MovieChoice choice = makeChoice(2, "A", list, {"D"}, seconds);
        const int index = choice.NextAtRandom("A");
        // Must stop the test on -1, because at() below needs a valid index.
        ASSERT_GE(index, 0) << "at " << seconds;
        // The index belongs to the shortened list, so it is looked up there and not in the
        // original one.
        EXPECT_EQ(choice.playList().at(index), "D") << "at " << seconds;
        for (const QString& kept : choice.playList())
            EXPECT_TRUE(list.contains(kept));
    }
}

TEST(MovieChoiceTest, RandomCanChooseTheCurrentMovieAndFindsNothingInAnEmptyList)
{
    // The current movie is not left out of the draw; with one entry it is the only possible
    // answer.
    MovieChoice single = makeChoice(2, "A", {"A"}, {"A"});
    EXPECT_EQ(single.NextAtRandom("A"), 0);
    MovieChoice none = makeChoice(2, "A", {"A", "B"}, {});
    EXPECT_EQ(none.NextAtRandom("A"), -1);
    EXPECT_TRUE(none.playList().isEmpty());
    // The list is already empty from the call before, so this also covers a draw from nothing.
    EXPECT_EQ(none.NextAtRandom(""), -1);
}

TEST(MovieChoiceTest, RandomDrawsSpreadOverTheList)
{
    const QStringList list{"A", "B", "C", "D"};
    QSet<QString> seen;
    // Each round makes a new choice with its own clock value and takes one draw. Over 200 values
    // all four names must turn up, the current A among them.
    for (qint64 seconds = 0; seconds < 200; ++seconds) {
        MovieChoice choice = makeChoice(2, "A", list, {"A", "B", "C", "D"}, seconds);
        choice.chooseNext();
        seen.insert(choice.currentFile());
    }
    EXPECT_EQ(seen.size(), 4);
}

// Real files on disk, as the player meets them: ten thousand entries, none
// of them there, must not hold up the start.
TEST(MovieChoiceTest, TenThousandMissingFilesEndTheChoiceQuickly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList list;
    for (int i = 0; i < 10000; ++i)
        list << folder.filePath(QStringLiteral("gone-%1.swf").arg(i));
    // Taken from the middle, so that the ordered search has to clear the entries behind it, wrap
    // round and clear those before it.
    const QString stored = list.at(5000);

    for (int mode : {1, 2}) {
        MovieChoice::Settings settings;
        settings.playMode = mode;
        // Without the two callables the choice looks at the real disk and uses its own clock.
        MovieChoice choice(settings, stored, list);
        QElapsedTimer clock;
        clock.start();
        choice.chooseNext();
        EXPECT_TRUE(choice.playList().isEmpty()) << "mode " << mode;
        EXPECT_EQ(choice.currentFile(), stored);
        // Generous for a loaded machine; the benchmark holds the real figure.
        EXPECT_LT(clock.elapsed(), 5000) << "mode " << mode;
    }
}

TEST(MovieChoiceTest, ADirectoryIsNoMovie)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile movie(folder.filePath("real.swf"));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.close();
    MovieChoice::Settings settings;
    settings.playMode = 1;
    // The current file is not in the list, so the search begins at the first entry, the folder
    // itself. That path exists, yet it must be dropped like a missing file, leaving the movie as
    // the only entry.
    MovieChoice choice(settings, folder.filePath("elsewhere.swf"),
                       {folder.path(), movie.fileName()});
    choice.chooseNext();
    EXPECT_EQ(choice.currentFile(), movie.fileName());
    EXPECT_EQ(choice.playList(), QStringList{movie.fileName()});
}

// One row for planFor: three settings and a frame count go in, and the three fields of the plan
// come out.
struct PlanCase
{
    const char* what;
    int playMode;
    int playCount;
    // In minutes; zero or less means no time limit.
    int playTime;
    int frames;
    bool loop;
    bool watchEnd;
    // Zero when the movie is not timed.
    int playTimeMs;
};

class PlanTest : public ::testing::TestWithParam<PlanCase>
{
};

TEST_P(PlanTest, LongMoviesAreWatchedShortOnesTimed)
{
    const PlanCase& c = GetParam();
    // Filled by position, so the order must stay that of the fields in Settings: mode, count,
    // time.
    MovieChoice::Settings settings{c.playMode, c.playCount, c.playTime};
    const MovieChoice choice(settings, "A", {"A"});
    const MovieChoice::LoadedPlan plan = choice.planFor(c.frames);
    EXPECT_EQ(plan.loop, c.loop);
    EXPECT_EQ(plan.watchEnd, c.watchEnd);
    EXPECT_EQ(plan.playTimeMs, c.playTimeMs);
}

// Up to 50 frames a movie is short, from 51 on it is long. A short one loops for its minutes if
// several movies play per run: 7 minutes give 7 * 60000 = 420000 ms. 100000 minutes would be
// 6000000000 ms, more than an int holds, so the result stops at 2147483647. With one movie per
// run, or in mode 3, nothing is timed and long movies loop as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanTest,
    ::testing::Values(
        PlanCase{"fifty_frames_is_short", 1, 2, 2, 50, true, false, 120000},
        PlanCase{"fifty_one_frames_is_long", 1, 2, 2, 51, false, true, 0},
        PlanCase{"one_per_run_long_movie_loops", 1, 1, 2, 51, true, true, 0},
        PlanCase{"one_per_run_short_movie_loops_untimed", 1, 1, 2, 10, true, false, 0},
        PlanCase{"fixed_mode_long_movie_loops", 3, 5, 2, 400, true, true, 0},
        PlanCase{"fixed_mode_short_movie_untimed", 3, 5, 2, 10, true, false, 0},
        PlanCase{"random_several_short_timed", 2, 3, 7, 1, true, false, 420000},
        PlanCase{"play_time_zero_loops_for_good", 1, 2, 0, 10, true, false, 0},
        PlanCase{"negative_play_time_loops_for_good", 1, 2, -5, 10, true, false, 0},
        PlanCase{"huge_play_time_is_capped", 1, 2, 100000, 10, true, false, 2147483647},
        PlanCase{"unloadable_count_is_short", 1, 2, 1, 0, true, false, 60000}),
    caseName<PlanCase>);

TEST(MovieChoiceTest, WatchingALongMovie)
{
    using Step = MovieChoice::WatchStep;
    // The arguments are whether the player is playing, the current frame and the total. Being on
    // the last frame is not enough to move on while the player still plays.
    EXPECT_EQ(MovieChoice::watch(true, 10, 60), Step::KeepWatching);
    EXPECT_EQ(MovieChoice::watch(true, 59, 60), Step::KeepWatching);
    EXPECT_EQ(MovieChoice::watch(false, 10, 60), Step::Resume);
    EXPECT_EQ(MovieChoice::watch(false, 0, 60), Step::Resume);
    // Frames count from 0, so 59 is the last of 60. Stopped there the movie is over; stopped
    // anywhere else it is resumed.
    EXPECT_EQ(MovieChoice::watch(false, 59, 60), Step::NextMovie);
}

TEST(MovieChoiceTest, ALongMovieThatPlayCannotMoveOnHasEnded)
{
    using Step = MovieChoice::WatchStep;
    // Cut short: it stands on its last loaded frame whatever Play does.
    MovieChoice::EndWatch cut;
    for (int i = 0; i < MovieChoice::EndWatch::StuckWatches; ++i)
        ASSERT_EQ(cut.step(false, 79, 200), Step::Resume) << i;
    EXPECT_EQ(cut.step(false, 79, 200), Step::NextMovie);

    // Stopping itself on the same frame again and again, but played on in
    // between, or stopping a little further each time: it still plays.
    MovieChoice::EndWatch again;
    MovieChoice::EndWatch creeping;
    for (int i = 0; i < 4 * MovieChoice::EndWatch::StuckWatches; ++i) {
        ASSERT_EQ(again.step(false, 20, 200), Step::Resume) << i;
        ASSERT_EQ(again.step(true, 25, 200), Step::KeepWatching) << i;
        ASSERT_EQ(creeping.step(false, 20 + i, 200), Step::Resume) << i;
    }
    // Its last frame ends it at once, as always.
    EXPECT_EQ(again.step(false, 199, 200), Step::NextMovie);
}

struct UnplayableCase
{
    const char* what;
    int playMode;
    int playCount;
    QStringList list; // every entry exists
    QString failed;   // the current movie, which cannot be played
    bool another;     // whether a next movie comes
    QString current;  // afterwards
    QStringList kept; // the list in memory afterwards
};

class UnplayableTest : public ::testing::TestWithParam<UnplayableCase>
{
};

// An entry that cannot be played counts as played at once: with several
// movies the next one by the play mode follows and the entry is not tried
// again this run; otherwise nothing more plays.
TEST_P(UnplayableTest, CountsAsPlayedAtOnce)
{
    const UnplayableCase& c = GetParam();
    MovieChoice::Settings settings{c.playMode, c.playCount, 2};
    const QSet<QString> present(c.list.begin(), c.list.end());
    MovieChoice choice(
        settings, c.failed, c.list, [present](const QString& p) { return present.contains(p); },
        [] { return qint64(7); });
    EXPECT_EQ(choice.skipUnplayable(), c.another);
    EXPECT_EQ(choice.currentFile(), c.current);
    EXPECT_EQ(choice.playList(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnplayableTest,
    ::testing::Values(
        UnplayableCase{"order_goes_on_after_it", 1, 2, abc, "B", true, "C", {"A", "C"}},
        UnplayableCase{"order_wraps_round_from_the_last", 1, 2, abc, "C", true, "A", {"A", "B"}},
        UnplayableCase{"order_from_the_first", 1, 2, abc, "A", true, "B", {"B", "C"}},
        UnplayableCase{"order_unlisted_starts_at_the_first", 1, 2, abc, "X", true, "A", abc},
        UnplayableCase{"the_only_entry_leaves_nothing", 1, 2, {"A"}, "A", false, "A", {}},
        // Dropped before the draw: the same second cannot draw it again.
        UnplayableCase{"random_never_draws_it_again", 2, 2, {"A", "B"}, "B", true, "A", {"A"}},
        UnplayableCase{"one_movie_per_run_stays", 1, 1, abc, "B", false, "B", abc},
        UnplayableCase{"fixed_mode_stays", 3, 2, abc, "B", false, "B", abc},
        UnplayableCase{"unknown_mode_stays", 0, 2, abc, "B", false, "B", abc}),
    caseName<UnplayableCase>);

TEST(MovieChoiceTest, AListOfUnplayableEntriesEndsAfterTryingEachOnce)
{
    MovieChoice::Settings settings{1, 2, 2};
    MovieChoice choice(settings, "A", {"A", "B", "C", "D"}, [](const QString&) { return true; });
    QStringList tried{choice.currentFile()};
    while (choice.skipUnplayable())
        tried.append(choice.currentFile());
    EXPECT_EQ(tried, (QStringList{"A", "B", "C", "D"}));
}

} // namespace
