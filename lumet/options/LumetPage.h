// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OptionsPage.h"

#include <QStringList>

namespace lumet {

// The "Lumet" page: the character library (a double click opens a movie
// with its viewer), the play mode of the next start and the autostart box.
class LumetPage final : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    // The autostart entry's presence, read from its own key before the
    // settings; a key that does not open leaves the box as it was.
    void loadStartUpValue();
    void load(const Settings::ReportingReader& settings) override;
    void fill() override;
    // Adds or removes the autostart entry as the box says; an entry that is
    // there stays as it is, whatever program it names.
    void saveStartUpValue();
    void save(TRegistry& key) override;

    void ListBoxLumetsDblClick();

private:
    int LumetPlayMode = Settings::LumetPlayMode::defaultFor(Settings::Reader::LumetOptions);
    bool StartWithWindows = false;
    QStringList m_characterPaths; // what ListBoxLumets shows, by row
};

} // namespace lumet
