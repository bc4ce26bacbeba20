// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tunes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace tunes {
namespace {

// Synthesises the built-in dings and rings from constant tables, without keeping any state between
// calls. A ding is one strike, computed once from decaying sine partials and copied at a fixed
// period; a ring is a list of timed notes added into one buffer. Both paths work in doubles and
// end in toPcm, which scales the finished mix to a common peak. The index passed in is the
// position in kDings or kRings, so reordering a table changes which sound and name an index gives.
constexpr double kPi = 3.14159265358979323846;

// Plain arrays, not containers: the library stays mapped for the life of the
// process and must not depend on static destructors.
struct Partial
{
    double ratio; // of the base frequency
    double amp;
    double decay; // time constant in seconds
};

// Unused partial slots are written as {} and so have zero amplitude and zero decay; strike skips
// them.
struct Ding
{
    const char* name;
    double base;
    Partial partials[5];
};

// Bell-like spectra are inharmonic; the time constants are short enough that
// a strike has faded by about 40 dB before the next one.
constexpr Ding kDings[] = {
    {"Tower Bell",
     392.0,
     {{0.5, 0.5, 0.18}, {1.0, 1.0, 0.15}, {1.19, 0.55, 0.12}, {1.5, 0.35, 0.10}, {2.0, 0.6, 0.09}}},
    {"Glass Bell", 1046.5, {{1.0, 1.0, 0.16}, {2.76, 0.45, 0.08}, {5.40, 0.2, 0.05}, {}, {}}},
    {"Hand Bell",
     784.0,
     {{1.0, 1.0, 0.12}, {2.0, 0.4, 0.09}, {3.0, 0.25, 0.07}, {4.2, 0.12, 0.05}, {}}},
    {"Temple Gong",
     196.0,
     {{1.0, 1.0, 0.2}, {1.47, 0.7, 0.16}, {2.09, 0.5, 0.13}, {2.56, 0.35, 0.1}, {3.1, 0.2, 0.08}}},
    {"Tubular Chime", 523.25, {{1.0, 1.0, 0.17}, {2.76, 0.5, 0.1}, {5.40, 0.25, 0.06}, {}, {}}},
};

enum class Wave
{
    Sine,
    Square, // odd harmonics only, so it stays free of aliasing
    Bell,
    Sweep, // from freq to freq2
    Dual,  // freq and freq2 together
};

// Times count from the start of the ring. freq2 is read only for Sweep and Dual; the other waves
// leave it 0.
struct Note
{
    int startMs;
    int lengthMs;
    double freq;
    double freq2;
    Wave wave;
};

// The note tables differ in length, so each is referred to by pointer and count. Both must come
// from the same array, because synthRing trusts the count.
struct Ring
{
    const char* name;
    const Note* notes;
    std::size_t count;
};

constexpr Note kClassicAlarm[] = {
    {0, 70, 2000, 0, Wave::Square},    {120, 70, 2000, 0, Wave::Square},
    {240, 70, 2000, 0, Wave::Square},  {360, 70, 2000, 0, Wave::Square},
    {600, 70, 2000, 0, Wave::Square},  {720, 70, 2000, 0, Wave::Square},
    {840, 70, 2000, 0, Wave::Square},  {960, 70, 2000, 0, Wave::Square},
    {1200, 70, 2000, 0, Wave::Square}, {1320, 70, 2000, 0, Wave::Square},
    {1440, 70, 2000, 0, Wave::Square}, {1560, 70, 2000, 0, Wave::Square},
    {1800, 70, 2000, 0, Wave::Square}, {1920, 70, 2000, 0, Wave::Square},
    {2040, 70, 2000, 0, Wave::Square}, {2160, 70, 2000, 0, Wave::Square},
};

constexpr Note kTelephone[] = {
    {0, 900, 440, 480, Wave::Dual},
    {1300, 900, 440, 480, Wave::Dual},
};

// Each sweep starts at the moment and frequency where the previous one ended, so the pitch glides
// up and down without a jump.
constexpr Note kSiren[] = {
    {0, 700, 600, 1400, Wave::Sweep},
    {700, 700, 1400, 600, Wave::Sweep},
    {1400, 700, 600, 1400, Wave::Sweep},
    {2100, 700, 1400, 600, Wave::Sweep},
};

constexpr Note kQuarters[] = {
    {0, 450, 415.30, 0, Wave::Bell},    {450, 450, 369.99, 0, Wave::Bell},
    {900, 450, 329.63, 0, Wave::Bell},  {1350, 800, 246.94, 0, Wave::Bell},
    {2150, 450, 329.63, 0, Wave::Bell}, {2600, 450, 415.30, 0, Wave::Bell},
    {3050, 450, 369.99, 0, Wave::Bell}, {3500, 900, 246.94, 0, Wave::Bell},
};

constexpr Note kMorning[] = {
    {0, 180, 523.25, 0, Wave::Sine},    {200, 180, 659.25, 0, Wave::Sine},
    {400, 180, 783.99, 0, Wave::Sine},  {600, 380, 1046.50, 0, Wave::Sine},
    {1000, 180, 783.99, 0, Wave::Sine}, {1200, 180, 659.25, 0, Wave::Sine},
    {1400, 400, 523.25, 0, Wave::Sine},
};

constexpr Note kDigitalWatch[] = {
    {0, 60, 3000, 0, Wave::Square},    {120, 60, 3000, 0, Wave::Square},
    {600, 60, 3000, 0, Wave::Square},  {720, 60, 3000, 0, Wave::Square},
    {1200, 60, 3000, 0, Wave::Square}, {1320, 60, 3000, 0, Wave::Square},
    {1800, 60, 3000, 0, Wave::Square}, {1920, 60, 3000, 0, Wave::Square},
};

constexpr Note kChirps[] = {
    {0, 120, 1500, 3000, Wave::Sweep},    {250, 120, 1500, 3000, Wave::Sweep},
    {500, 120, 1500, 3000, Wave::Sweep},  {750, 120, 1500, 3000, Wave::Sweep},
    {1000, 120, 1500, 3000, Wave::Sweep}, {1250, 120, 1500, 3000, Wave::Sweep},
    {1500, 120, 1500, 3000, Wave::Sweep}, {1750, 120, 1500, 3000, Wave::Sweep},
};

constexpr Ring kRings[] = {
    {"Classic Alarm", kClassicAlarm, std::size(kClassicAlarm)},
    {"Telephone", kTelephone, std::size(kTelephone)},
    {"Siren", kSiren, std::size(kSiren)},
    {"Quarter Bells", kQuarters, std::size(kQuarters)},
    {"Morning Melody", kMorning, std::size(kMorning)},
    {"Digital Watch", kDigitalWatch, std::size(kDigitalWatch)},
    {"Chirps", kChirps, std::size(kChirps)},
};

// Multiplies before dividing and drops the fraction: 5 ms gives 220 samples, not 220.5. A negative
// ms would wrap to a huge unsigned value.
std::size_t samplesFor(int ms)
{
    return static_cast<std::size_t>(ms) * kSampleRate / 1000;
}

// Short linear ramps at both ends keep a note from clicking.
double edgeRamp(std::size_t i, std::size_t length)
{
    const double ramp = samplesFor(5);
    const double fromStart = static_cast<double>(i) / ramp;
    // The caller keeps i below length, so this unsigned subtraction cannot wrap. A note shorter
    // than two ramps never reaches full level.
    const double toEnd = static_cast<double>(length - i) / ramp;
    return std::clamp(std::min(fromStart, toEnd), 0.0, 1.0);
}

// Renders one strike at its natural level, which may exceed 1.0 where partials add up; toPcm
// brings it into range later.
std::vector<double> strike(const Ding& ding)
{
    const std::size_t length = samplesFor(kStrikeLengthMs);
    const double attack = samplesFor(3);
    // The last 50 ms, samples 41895 to 44100, fall linearly to almost zero, so whatever the
    // partials still hold does not end in a click. The strike length must stay at least 50 ms or
    // the subtraction wraps.
    const double fadeStart = static_cast<double>(length - samplesFor(50));
    std::vector<double> samples(length);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0.0;
        for (const Partial& p : ding.partials) {
            // An empty slot has decay 0, and at t = 0 the exponent would be 0/0. The resulting NaN
            // would survive multiplication by the zero amplitude and spoil the sample.
            if (p.amp <= 0.0)
                continue;
            v += p.amp * std::exp(-t / p.decay) * std::sin(2.0 * kPi * ding.base * p.ratio * t);
        }
        double env = std::min(1.0, static_cast<double>(i) / attack);
        if (static_cast<double>(i) > fadeStart)
            env *= (static_cast<double>(length) - static_cast<double>(i)) /
                   (static_cast<double>(length) - fadeStart);
        samples[i] = v * env;
    }
    return samples;
}

// Adds to what is already in the mix, so notes may overlap. The bound on start + i cuts off a note
// that would run past the buffer.
void addNote(std::vector<double>& mix, const Note& note)
{
    const std::size_t start = samplesFor(note.startMs);
    const std::size_t length = samplesFor(note.lengthMs);
    double phase = 0.0;
    for (std::size_t i = 0; i < length && start + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0.0;
        switch (note.wave) {
        case Wave::Sine:
            v = std::sin(2.0 * kPi * note.freq * t);
            break;
        case Wave::Square:
            // Stops at the 7th harmonic: the highest square note, 3000 Hz, then reaches 21000 Hz,
            // below half the sample rate (22050 Hz). A 9th harmonic would be 27000 Hz and fold
            // back as a false tone.
            for (int h = 1; h <= 7; h += 2)
                v += std::sin(2.0 * kPi * note.freq * h * t) / h;
            break;
        case Wave::Bell:
            v = std::exp(-t / 0.35) * std::sin(2.0 * kPi * note.freq * t) +
                0.4 * std::exp(-t / 0.15) * std::sin(2.0 * kPi * note.freq * 2.76 * t) +
                0.2 * std::exp(-t / 0.08) * std::sin(2.0 * kPi * note.freq * 5.40 * t);
            break;
        case Wave::Sweep: {
            // Integrate the frequency so the sweep stays continuous.
            const double f = note.freq + (note.freq2 - note.freq) * static_cast<double>(i) / length;
            // Using sin(2πft) with a changing f would overshoot: a sweep from 1500 to 3000 Hz
            // would end near 4500 Hz. Summing the phase step by step gives the intended frequency
            // at each sample.
            phase += 2.0 * kPi * f / kSampleRate;
            v = std::sin(phase);
            break;
        }
        case Wave::Dual:
            v = 0.5 * (std::sin(2.0 * kPi * note.freq * t) + std::sin(2.0 * kPi * note.freq2 * t));
            break;
        }
        mix[start + i] += v * edgeRamp(i, length);
    }
}

// Scales by the loudest sample, so every sound peaks at about 19660 (0.6 of full scale) however
// many partials or notes it has, and the cast cannot overflow. An all-zero mix gets gain 0 instead
// of a division by zero.
std::vector<std::int16_t> toPcm(const std::vector<double>& mix)
{
    double peak = 0.0;
    for (double v : mix)
        peak = std::max(peak, std::fabs(v));
    const double gain = peak > 0.0 ? 0.6 * 32767.0 / peak : 0.0;
    std::vector<std::int16_t> pcm(mix.size());
    std::transform(mix.begin(), mix.end(), pcm.begin(),
                   [gain](double v) { return static_cast<std::int16_t>(std::lround(v * gain)); });
    return pcm;
}

bool inRange(int index, std::size_t count)
{
    // The sign is tested first, so -1 is rejected before the cast to unsigned.
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

} // namespace

int dingCount()
{
    return static_cast<int>(std::size(kDings));
}

const char* dingName(int index)
{
    return inRange(index, std::size(kDings)) ? kDings[index].name : nullptr;
}

std::vector<std::int16_t> synthDing(int index, int count)
{
    if (!inRange(index, std::size(kDings)) || count < 1)
        return {};
    // Clamped before the buffer is sized, which limits a request to 24 strikes, or 1261260
    // samples.
    count = std::min(count, kMaxStrikes);
    // The last strike needs only its own length, not a full period: three strikes take 2 * 52920 +
    // 44100 = 149940 samples. The buffer starts zeroed, so the 200 ms between strikes stay silent.
    std::vector<double> mix(samplesFor(kStrikePeriodMs) * (count - 1) +
                            samplesFor(kStrikeLengthMs));
    // Strikes do not overlap: each is computed once and copied into place.
    const std::vector<double> one = strike(kDings[index]);
    for (int n = 0; n < count; ++n)
        std::copy(one.begin(), one.end(), mix.begin() + samplesFor(kStrikePeriodMs) * n);
    return toPcm(mix);
}

int ringCount()
{
    return static_cast<int>(std::size(kRings));
}

const char* ringName(int index)
{
    return inRange(index, std::size(kRings)) ? kRings[index].name : nullptr;
}

// Sizes the buffer by the latest note end, whatever the order of the notes. The telephone ring
// ends at 1300 + 900 = 2200 ms, giving 97020 samples.
std::vector<std::int16_t> synthRing(int index)
{
    if (!inRange(index, std::size(kRings)))
        return {};
    const Ring& ring = kRings[index];
    int endMs = 0;
    for (std::size_t n = 0; n < ring.count; ++n)
        endMs = std::max(endMs, ring.notes[n].startMs + ring.notes[n].lengthMs);
    std::vector<double> mix(samplesFor(endMs));
    for (std::size_t n = 0; n < ring.count; ++n)
        addNote(mix, ring.notes[n]);
    return toPcm(mix);
}

} // namespace tunes
