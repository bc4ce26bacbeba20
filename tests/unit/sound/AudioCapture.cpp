// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioCapture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>

// Gets at the audio SDL's disk driver writes and measures it. captureAudioTo sets the environment
// before SDL opens its device, and waitForCapture polls until the file is complete.
// findAmongSilence compares raw bytes, while the measures take 16-bit samples from toSamples,
// treated as one channel; activeSpan yields the Span that rms and zeroCrossingHz work on.
void captureAudioTo(const QString& path)
{
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(path));
}

bool isOpenInThisProcess(const QString& path)
{
    // Descriptor links show resolved paths, so the path is resolved as well; the result is empty
    // when the file does not exist.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return false;
    const QFileInfoList fds =
        QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System);
    return std::any_of(fds.begin(), fds.end(),
                       [&](const QFileInfo& fd) { return fd.symLinkTarget() == target; });
}

QByteArray waitForCapture(const QString& path, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Existence is tested too, because a file not yet created would also count as not open.
        if (QFileInfo::exists(path) && !isOpenInThisProcess(path)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                return file.readAll();
        }
        QThread::msleep(50);
    }
    // Looks the same to the caller as a capture that holds no bytes.
    return {};
}

bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start or runs past 60 seconds makes waitForFinished return false.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

std::vector<std::int16_t> toSamples(const QByteArray& bytes)
{
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

QByteArray toBytes(const std::vector<std::int16_t>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()),
                      static_cast<qsizetype>(samples.size() * 2));
}

qsizetype findAmongSilence(const QByteArray& captured, const QByteArray& played, char silence,
                           int alignment)
{
    if (played.isEmpty())
        return -1;
    qsizetype at = captured.indexOf(played);
    // Skips matches that start inside a frame: with an alignment of 4, a hit at 6 is passed over
    // and the search resumes at 7.
    while (at >= 0 && at % alignment != 0)
        at = captured.indexOf(played, at + 1);
    if (at < 0)
        return -1;
    const auto isSilence = [silence](char c) { return c == silence; };
    const bool quietBefore = std::all_of(captured.begin(), captured.begin() + at, isSilence);
    // A second, audible copy of the sound fails here, giving -1.
    const bool quietAfter =
        std::all_of(captured.begin() + at + played.size(), captured.end(), isSilence);
    return quietBefore && quietAfter ? at : -1;
}

std::vector<double> onsetsMs(const std::vector<std::int16_t>& mono, int rate)
{
    // 10 ms of samples, 441 at 44100 Hz; the rate must be at least 100, and a shorter tail is
    // ignored.
    const std::size_t window = static_cast<std::size_t>(rate) / 100;
    std::vector<double> levels;
    for (std::size_t start = 0; start + window <= mono.size(); start += window) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += double(mono[i]) * mono[i];
        levels.push_back(std::sqrt(sum / window));
    }
    const double peak = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    std::vector<double> onsets;
    bool quiet = true;
    for (std::size_t w = 0; peak > 0 && w < levels.size(); ++w) {
        // Two thresholds stop one sound from counting twice: with a peak of 8000 an onset needs
        // more than 2000, and the next must wait for a level below 160.
        if (quiet && levels[w] > peak / 4) {
            onsets.push_back(double(w * window) * 1000.0 / rate);
            quiet = false;
        } else if (!quiet && levels[w] < peak / 50) {
            quiet = true;
        }
    }
    return onsets;
}

Span activeSpan(const std::vector<std::int16_t>& mono, int threshold)
{
    Span span;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        // Widened to int, so -32768 has the magnitude 32768.
        if (std::abs(int(mono[i])) > threshold) {
            if (span.first < 0)
                span.first = qsizetype(i);
            span.last = qsizetype(i);
        }
    }
    return span;
}

double rms(const std::vector<std::int16_t>& mono, Span span)
{
    if (span.length() == 0)
        return 0;
    // The span must lie within the samples.
    double sum = 0;
    for (qsizetype i = span.first; i <= span.last; ++i)
        sum += double(mono[std::size_t(i)]) * mono[std::size_t(i)];
    return std::sqrt(sum / double(span.length()));
}

double zeroCrossingHz(const std::vector<std::int16_t>& mono, Span span, int rate)
{
    // Leave the edges out: fades and encoder padding blur them.
    const qsizetype margin = span.length() / 10;
    const qsizetype from = span.first + margin;
    const qsizetype to = span.last - margin;
    qsizetype firstRise = -1;
    qsizetype lastRise = -1;
    int rises = 0;
    for (qsizetype i = from + 1; i <= to; ++i) {
        if (mono[std::size_t(i - 1)] < 0 && mono[std::size_t(i)] >= 0) {
            if (firstRise < 0)
                firstRise = i;
            lastRise = i;
            ++rises;
        }
    }
    // A single crossing bounds no full period, and would divide by zero below.
    if (rises < 2)
        return 0;
    // Five rises enclose four periods: 400 samples apart at 44100 Hz, that is 441 Hz.
    return double(rises - 1) * rate / double(lastRise - firstRise);
}
