// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// The sound library's built-in sounds, synthesised on demand as 16-bit mono
// PCM at kSampleRate. Out-of-range requests give an empty buffer.
namespace tunes {

constexpr int kSampleRate = 44100;
// A ding struck several times repeats every kStrikePeriodMs; each strike has
// died away before the next one begins, so the strikes can be counted.
constexpr int kStrikePeriodMs = 1200;
constexpr int kStrikeLengthMs = 1000;
static_assert(kStrikeLengthMs < kStrikePeriodMs, "strikes must leave a gap");
// Larger counts are clamped: the chime never asks for more than 12.
constexpr int kMaxStrikes = 24;

int dingCount();
const char* dingName(int index); // nullptr when out of range
std::vector<std::int16_t> synthDing(int index, int count);

int ringCount();
const char* ringName(int index); // nullptr when out of range
std::vector<std::int16_t> synthRing(int index);

} // namespace tunes
