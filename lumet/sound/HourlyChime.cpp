// SPDX-License-Identifier: GPL-3.0-or-later
#include "HourlyChime.h"

#include "SoundSystem.h"
#include "platform/Clock.h"

#include <utility>

namespace {

// A longer silence between ticks means the timer was not running (chime
// switched off, machine asleep): the hour it missed is not caught up late.
constexpr qint64 kMaxTickGapMs = 90 * 1000;

} // namespace

HourlyChime::HourlyChime(SoundSystem& sound, IClock& clock) : m_sound(sound), m_clock(clock) {}

void HourlyChime::setSettings(const ClockSettings& settings)
{
    m_settings = settings;
    if (!m_settings.AlarmClock)
        m_lastTick = QDateTime();
}

int HourlyChime::strikeCount(int hour)
{
    if (hour > 12)
        return hour - 12;
    if (hour == 0)
        return 12;
    return hour;
}

void HourlyChime::Timer1Timer()
{
    if (!m_settings.AlarmClock) {
        m_lastTick = QDateTime();
        return;
    }
    const QDateTime now = m_clock.now();
    const QTime time = now.time();
    const QDateTime previous = std::exchange(m_lastTick, now);
    if (time.minute() != 0)
        return;
    // The instant the hour began (not rebuilt from the date and the hour, which
    // would be ambiguous in the hour that repeats when clocks go back).
    const QDateTime hourStart = now.addMSecs(-(qint64(time.second()) * 1000 + time.msec()));
    const bool skippedSecondZero =
        previous.isValid() && previous < hourStart && previous.msecsTo(now) <= kMaxTickGapMs;
    if (time.second() != 0 && !skippedSecondZero)
        return;
    // Two ticks within second 0, or the clock set back over the hour.
    if (m_lastChimedHour.isValid() && m_lastChimedHour == hourStart)
        return;
    // Recorded before the sound: a message box it shows runs ticks of its own.
    m_lastChimedHour = hourStart;
    ChimeHour(time.hour());
}

void HourlyChime::ChimeHour(int hour)
{
    const int count = strikeCount(hour);
    switch (m_settings.ClockSound) {
    case 1:
        m_sound.library().playDing(m_settings.ClockDingIndex, count);
        break;
    case 2:
        m_sound.library().playRing(m_settings.ClockRingIndex);
        break;
    default:
        m_sound.PlaySoundFile(m_settings.ClockMusicFile);
        break;
    }
}
