// SPDX-License-Identifier: GPL-3.0-or-later
#include "MovieChoice.h"
#include "platform/x11/RegularFile.h"

#include <QDateTime>
#include <QFileInfo>

#include <limits>
#include <random>

namespace {

// Only a regular file: the player must never wait on a FIFO or a device.
bool isPlayableFile(const QString& path)
{
    return isRegularFile(path);
}

} // namespace

MovieChoice::MovieChoice(const Settings& settings, const QString& currentFile, QStringList playList,
                         FileExists fileExists, Seconds seconds)
    : m_settings(settings), m_currentFile(currentFile), m_playList(std::move(playList)),
      m_fileExists(fileExists ? std::move(fileExists) : FileExists(isPlayableFile)),
      m_seconds(seconds ? std::move(seconds)
                        : Seconds([] { return QDateTime::currentSecsSinceEpoch(); }))
{
}

bool MovieChoice::currentFileExists() const
{
    return !m_currentFile.isEmpty() && m_fileExists(m_currentFile);
}

int MovieChoice::IndexOfMovie(const QString& path) const
{
    return static_cast<int>(m_playList.indexOf(path));
}

int MovieChoice::NextInOrder(const QString& current)
{
    if (m_playList.isEmpty() || current.isEmpty())
        return -1;
    return nextInOrderAfter(IndexOfMovie(current));
}

int MovieChoice::nextInOrderAfter(qsizetype n)
{
    if (m_playList.isEmpty())
        return -1;
    const qsizetype count = m_playList.size();
    for (qsizetype i = 0; i < count; ++i) {
        ++n;
        if (n == m_playList.size())
            n = 0;
        if (m_fileExists(m_playList.at(n)))
            return static_cast<int>(n);
        // Dropping the entry moves the next one into its place, which is
        // tried next; dropping the first entry of a QList costs nothing, so a
        // long list of missing files is cleared in one pass.
        m_playList.removeAt(n);
        if (m_playList.isEmpty())
            return -1;
        if (n == m_playList.size())
            n = -1;
        else
            --n;
    }
    return -1;
}

int MovieChoice::NextAtRandom(const QString& current)
{
    if (m_playList.isEmpty() || current.isEmpty())
        return -1;
    // A failed pass removes an entry, so the loop ends, and the modulus below never divides by
    // zero.
    while (!m_playList.isEmpty()) {
        std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(m_seconds()));
        const auto index =
            static_cast<qsizetype>(generator() % static_cast<quint64>(m_playList.size()));
        if (m_fileExists(m_playList.at(index)))
            return static_cast<int>(index);
        m_playList.removeAt(index);
    }
    return -1;
}

void MovieChoice::chooseNext()
{
    int index = -1;
    if (m_settings.playMode == 1)
        index = NextInOrder(m_currentFile);
    else if (m_settings.playMode == 2)
        index = NextAtRandom(m_currentFile);
    // The index refers to the list after removals, so it must be used before another search.
    if (index != -1)
        m_currentFile = m_playList.at(index);
}

bool MovieChoice::skipUnplayable()
{
    const bool moves = m_settings.playMode == 1 || m_settings.playMode == 2;
    if (!moves || !severalMovies() || m_currentFile.isEmpty())
        return false;
    const QString failed = m_currentFile;
    const qsizetype at = IndexOfMovie(failed);
    // Dropped first, so that a random draw cannot come back to it; the
    // order goes on from where it stood.
    if (at >= 0)
        m_playList.removeAt(at);
    const int index =
        m_settings.playMode == 1 ? nextInOrderAfter(at > 0 ? at - 1 : -1) : NextAtRandom(failed);
    if (index == -1)
        return false;
    m_currentFile = m_playList.at(index);
    return true;
}

bool MovieChoice::severalMovies() const
{
    return m_settings.playMode != 3 && m_settings.playCount != 1;
}

MovieChoice::LoadedPlan MovieChoice::planFor(int frameCount) const
{
    const bool severalMovies = this->severalMovies();
    LoadedPlan plan;
    if (frameCount > ShortMovieFrames) {
        plan.loop = !severalMovies;
        plan.watchEnd = true;
        return plan;
    }
    plan.loop = true;
    if (severalMovies && m_settings.playTime > 0) {
        // A timer of 0 ms would fire at once and forever: a play time of 0
        // (or less) means the short movie loops for the whole run.
        const qint64 ms = qint64(m_settings.playTime) * 60000;
        plan.playTimeMs = static_cast<int>(std::min<qint64>(ms, std::numeric_limits<int>::max()));
    }
    return plan;
}

MovieChoice::WatchStep MovieChoice::watch(bool playing, int frameNum, int frameCount)
{
    if (playing)
        return WatchStep::KeepWatching;
    // Frames count from zero: of 100 frames, only frame 99 is the end.
    if (frameNum + 1 != frameCount)
        return WatchStep::Resume;
    return WatchStep::NextMovie;
}

MovieChoice::WatchStep MovieChoice::EndWatch::step(bool playing, int frameNum, int frameCount)
{
    const WatchStep step = watch(playing, frameNum, frameCount);
    if (step != WatchStep::Resume) {
        // Playing again: the last resume worked.
        m_resumes = 0;
        return step;
    }
    if (frameNum != m_frame) {
        m_frame = frameNum;
        m_resumes = 0;
    }
    if (++m_resumes > StuckWatches)
        return WatchStep::NextMovie;
    return WatchStep::Resume;
}
