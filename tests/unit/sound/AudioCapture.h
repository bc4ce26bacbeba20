// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What SDL's disk audio driver really played, and a few measures of it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Points SDL's disk driver at `path`. SDL_AUDIODRIVER must be set before the
// first SDL audio initialisation in the process; the file name is read each
// time a device opens.
void captureAudioTo(const QString& path);

// True while some descriptor of this process has `path` open, i.e. while an
// SDL device is writing to it.
bool isOpenInThisProcess(const QString& path);

// Waits until the file exists and no device writes to it any more, and
// returns its bytes; empty after `timeoutMs`.
QByteArray waitForCapture(const QString& path, int timeoutMs = 30000);

// Runs a program to completion; false when it fails or cannot start.
bool runTool(const QString& program, const QStringList& arguments);

std::vector<std::int16_t> toSamples(const QByteArray& bytes);
QByteArray toBytes(const std::vector<std::int16_t>& samples);

// Where `played` lies inside `captured` with nothing but `silence` bytes
// around it; -1 when it is not there whole, or something else sounds too.
qsizetype findAmongSilence(const QByteArray& captured, const QByteArray& played, char silence,
                           int alignment);

// Onset times in ms: the 10 ms loudness rises above a quarter of its peak
// after having fallen below a fiftieth of it.
std::vector<double> onsetsMs(const std::vector<std::int16_t>& mono, int rate);

struct Span
{
    qsizetype first = -1;
    qsizetype last = -1;
    qsizetype length() const { return first < 0 ? 0 : last - first + 1; }
};
// First and last sample whose magnitude exceeds `threshold`.
Span activeSpan(const std::vector<std::int16_t>& mono, int threshold);

double rms(const std::vector<std::int16_t>& mono, Span span);
// Frequency from the rising zero crossings of the middle of `span`.
double zeroCrossingHz(const std::vector<std::int16_t>& mono, Span span, int rate);
