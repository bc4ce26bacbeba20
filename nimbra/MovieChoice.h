// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Which movie the screen saver plays and for how long: the play list, the
// order, random or fixed choice, one movie per run or several, and what the
// player does once a movie has loaded and while a long one runs. It holds no
// widget and no timer, so the full-screen player and the hack mode drive the
// same rules.
class MovieChoice
{
public:
    // The stored settings, with the player's own defaults.
    struct Settings
    {
        int playMode = 0;  // "ScreenPlayMode": 1 order, 2 random, 3 fixed; else never changes
        int playCount = 1; // "ScreenPlayCount": 1 one movie per run, else several
        int playTime = 2;  // "ScreenPlayTime": minutes a short movie plays
    };

    // Whether a list entry's file is there to be played.
    using FileExists = std::function<bool(const QString& path)>;
    // The current time in seconds, from which the random choice starts afresh
    // at every draw.
    using Seconds = std::function<qint64()>;

    // Movies of more frames than this are long: watched to their last frame
    // instead of timed.
    static constexpr int ShortMovieFrames = 50;
    static constexpr int WatchIntervalMs = 500;

    MovieChoice(const Settings& settings, const QString& currentFile, QStringList playList,
                FileExists fileExists = {}, Seconds seconds = {});

    const Settings& settings() const { return m_settings; }
    const QString& currentFile() const { return m_currentFile; }
    // The list as it is now: entries found missing are gone from it (the list
    // file itself is never rewritten).
    const QStringList& playList() const { return m_playList; }
    bool currentFileExists() const;

    // The first entry equal to `path` (file names are case-sensitive here), -1
    // if none.
    int IndexOfMovie(const QString& path) const;
    // The next entry after `current` whose file exists, wrapping round; the
    // first entry when `current` is not listed. Missing entries on the way are
    // dropped. -1 when the list or `current` is empty or nothing is left.
    int NextInOrder(const QString& current);
    // An entry picked at random whose file exists (the current one may come
    // again); missing picks are dropped. -1 as NextInOrder.
    int NextAtRandom(const QString& current);

    // Moves to the next movie by the play mode (order or random); the fixed
    // mode and the others keep the current one, as does a choice that finds
    // nothing. Used at the start and whenever a movie's time is up.
    void chooseNext();
    // The current movie could not be played: it counts as played at once.
    // With several movies per run it is dropped from the list (memory only)
    // and the next one by the play mode becomes current; returns whether
    // there is one. With one movie per run, the fixed mode, or nothing else
    // left, the current movie stays (it is still stored at the end, so that
    // the next run in order goes on after it) and nothing is to be played.
    bool skipUnplayable();

    // What to do once a movie of `frameCount` frames has loaded.
    struct LoadedPlan
    {
        bool loop = true;
        // Watch for the end every WatchIntervalMs (long movies).
        bool watchEnd = false;
        // Time the movie for this many ms, then the next; 0: no limit.
        int playTimeMs = 0;
    };
    LoadedPlan planFor(int frameCount) const;

    enum class WatchStep
    {
        KeepWatching, // still playing
        Resume,       // stopped before its last frame: play on
        NextMovie,    // stopped on its last frame
    };
    static WatchStep watch(bool playing, int frameNum, int frameCount);

    // The watch of one long movie, which remembers what Play did: a movie
    // that Play no longer moves on (cut short, or damaged after its first
    // frames) has ended once it has stood on the same frame through
    // StuckWatches resumes, instead of being resumed for the rest of the run.
    class EndWatch
    {
    public:
        static constexpr int StuckWatches = 6;
        WatchStep step(bool playing, int frameNum, int frameCount);

    private:
        int m_frame = -1;
        int m_resumes = 0; // in a row on m_frame
    };

private:
    bool severalMovies() const;
    // NextInOrder from the entry at `n` (-1: from the start).
    int nextInOrderAfter(qsizetype n);

    Settings m_settings;
    QString m_currentFile;
    QStringList m_playList;
    FileExists m_fileExists;
    Seconds m_seconds;
};
