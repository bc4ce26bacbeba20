// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OptionsPage.h"
#include "shared/MovieList.h"

namespace lumet {

class TPasswordForm;

// The "Screen Savers" page: the shared movie list "ScreenSaver.lit" with its
// selection, how the screen saver plays and ends, and the password dialog,
// whose answer is stored at once.
class SaverPage final : public OptionsPage
{
public:
    explicit SaverPage(const OptionsPageContext& context);

    void setPasswordForm(TPasswordForm* form) { m_passwordForm = form; }
    MovieList& movies() { return m_movies; }

    void load(const Settings::ReportingReader& settings) override;
    void fill() override;
    // Writes the movie list, unless it could not be read and the user has
    // not changed it since: the empty page must not replace what is still
    // on disk.
    void saveMovieList();
    void save(TRegistry& key) override;

    void RadioPlayCount1Click();
    void RadioPlayCount2Click();
    void ButtonAddScreenFileClick();
    void ButtonAddScreenDirClick();
    void SpeedRemoveScreenFileClick();
    void ButtonClearScreenClick();
    void ListBoxSaversDblClick();
    void ButtonPasswordClick();
    // The list box's current row became `row`.
    void selectMovie(int row);

private:
    void showMovies();
    void moviesEdited();
    void enableMinutes(bool enabled);
    void storePassword(const QString& stored);

    static constexpr Settings::Reader kReader = Settings::Reader::LumetOptions;
    QString ScreenSaverFile;
    int ScreenPlayMode = Settings::ScreenPlayMode::defaultFor(kReader);
    int ScreenRestore = Settings::ScreenRestore::defaultFor(kReader);
    int ScreenPlayCount = Settings::ScreenPlayCount::defaultFor(kReader);
    int ScreenPlayTime = Settings::ScreenPlayTime::defaultFor(kReader);

    MovieList m_movies;
    QString m_lastMovieFile; // where the movie chooser opens next
    TPasswordForm* m_passwordForm = nullptr;
    bool m_movieListUnread = false;
};

} // namespace lumet
