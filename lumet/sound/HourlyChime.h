// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

class IClock;
class SoundSystem;

// The main window's in-memory copies of the clock settings.
struct ClockSettings
{
    bool AlarmClock = false;
    int ClockSound = 1; // 1 ding, 2 ring, anything else the music file
    int ClockDingIndex = 0;
    int ClockRingIndex = 0;
    QString ClockMusicFile;
};

// Sounds every full hour while the chime is on, driven by the main window's
// one-second Timer1.
class HourlyChime
{
public:
    HourlyChime(SoundSystem& sound, IClock& clock);

    void setSettings(const ClockSettings& settings);
    const ClockSettings& settings() const { return m_settings; }

    // Timer1's tick: chimes on the tick that reads minute 0, second 0. A
    // late tick that skipped that second still chimes within the first
    // minute, and a full hour never chimes twice.
    void Timer1Timer();
    // Strikes the ding `strikeCount(hour)` times, or plays the ring or the
    // music file, as the settings say.
    void ChimeHour(int hour);

    // 1-12 on a twelve-hour dial: 12 at midnight and noon.
    static int strikeCount(int hour);

private:
    SoundSystem& m_sound;
    IClock& m_clock;
    ClockSettings m_settings;
    QDateTime m_lastTick;
    QDateTime m_lastChimedHour;
};
