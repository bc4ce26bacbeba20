// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OptionsPage.h"

#include <memory>

class SoundLibrary;

namespace lumet {

// The hourly chime as the "Clock" page shows it.
struct ChimeValues
{
    bool AlarmClock = false;
    int ClockSound = 1;
    int ClockDingIndex = 0;
    int ClockRingIndex = 0;
    QString ClockMusicFile;
};

// The "Clock" page: the hourly chime on or off, its sound (a ding, a ring or
// a music file) and buttons that play the chosen one.
class ClockPage final : public OptionsPage
{
public:
    explicit ClockPage(const OptionsPageContext& context);
    ~ClockPage() override;

    // The sound library's dings and rings, once, as the dialog is created.
    void fillSoundNames();
    void load(const Settings::ReportingReader& settings) override;
    void fill() override;
    void save(TRegistry& key) override;
    // What the controls show now.
    ChimeValues chosen() const;

    void CheckBoxCorrectTimeClick();
    void ButtonPlayClockDingClick();
    void ButtonPlayClockRingClick();
    void ButtonOpenClockMusicClick();

private:
    ChimeValues m_held;
    std::unique_ptr<SoundLibrary> m_sound;
};

} // namespace lumet
