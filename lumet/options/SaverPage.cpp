// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaverPage.h"

#include "OptionsForm.h"
#include "PasswordForm.h"
#include "platform/FileOpenDialog.h"
#include "shared/ChooserFolder.h"
#include "shared/DataFolder.h"
#include "shared/Password.h"
#include "ui_OptionsForm.h"

#include <QFileInfo>

namespace lumet {

SaverPage::SaverPage(const OptionsPageContext& context)
    : OptionsPage(context),
      m_movies(*context.services.folderBrowser, *context.services.shell, *context.services.mounts)
{
    ui().UpDownScreenSaverTime->setRange(Settings::ScreenPlayTime::minimumFor(kReader),
                                         Settings::ScreenPlayTime::maximumFor(kReader));
    ui().UpDownScreenSaverTime->setBuddy(ui().EditScreenSaverTime);
    ui().UpDownScreenSaverTime->setPosition(0);
}

void SaverPage::load(const Settings::ReportingReader& settings)
{
    // An absent value keeps the movie this page showed last.
    ScreenSaverFile = settings.getOr<Settings::ScreenSaverFile>(ScreenSaverFile);
    ScreenPlayMode = settings.get<Settings::ScreenPlayMode>();
    ScreenRestore = settings.get<Settings::ScreenRestore>();
    ScreenPlayCount = settings.get<Settings::ScreenPlayCount>();
    ScreenPlayTime = settings.get<Settings::ScreenPlayTime>();
}

void SaverPage::fill()
{
    m_movieListUnread = false;
    const QString file = DataFolder(context().dataDir).movieListFile();
    if (!QFileInfo::exists(file)) {
        m_movies.Clear(); // a new user has no list yet
    } else if (!runStep([&] { m_movies.Load(file, ScreenSaverFile); })) {
        m_movieListUnread = true;
    }
    showMovies();

    QRadioButton* const modes[] = {ui().RadioScreenPlayMode1, ui().RadioScreenPlayMode2,
                                   ui().RadioScreenPlayMode3};
    modes[Settings::ScreenPlayMode::value(ScreenPlayMode) - 1]->setChecked(true);
    (Settings::ScreenRestore::value(ScreenRestore) == 1 ? ui().RadioRestore1 : ui().RadioRestore2)
        ->setChecked(true);
    const bool one = Settings::ScreenPlayCount::value(ScreenPlayCount) == 1;
    (one ? ui().RadioPlayCount1 : ui().RadioPlayCount2)->setChecked(true);
    if (one)
        RadioPlayCount1Click();
    else
        RadioPlayCount2Click();
    // The spinner shows a value outside its range as the nearest end.
    ui().UpDownScreenSaverTime->setPosition(ScreenPlayTime);
}

void SaverPage::save(TRegistry& key)
{
    // A list that could not be read shows nothing; the shared movie stays.
    if (!m_movieListUnread)
        ScreenSaverFile = m_movies.SelectedPath();
    Settings::Write<Settings::ScreenSaverFile>(key, ScreenSaverFile);
    ScreenPlayMode = ui().RadioScreenPlayMode1->isChecked()   ? 1
                     : ui().RadioScreenPlayMode2->isChecked() ? 2
                                                              : 3;
    Settings::Write<Settings::ScreenPlayMode>(key, ScreenPlayMode);
    ScreenRestore = ui().RadioRestore1->isChecked() ? 1 : 2;
    Settings::Write<Settings::ScreenRestore>(key, ScreenRestore);
    ScreenPlayCount = ui().RadioPlayCount1->isChecked() ? 1 : 2;
    Settings::Write<Settings::ScreenPlayCount>(key, ScreenPlayCount);
    ScreenPlayTime = ui().UpDownScreenSaverTime->position();
    Settings::Write<Settings::ScreenPlayTime>(key, ScreenPlayTime);
}

void SaverPage::saveMovieList()
{
    if (m_movieListUnread)
        return;
    const DataFolder data(context().dataDir);
    data.make();
    m_movies.Save(data.movieListFile());
}

void SaverPage::showMovies()
{
    QListWidget* list = ui().ListBoxSavers;
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(m_movies.names());
    list->setCurrentRow(m_movies.selectedIndex());
}

void SaverPage::moviesEdited()
{
    m_movieListUnread = false;
    showMovies();
}

void SaverPage::selectMovie(int row)
{
    if (row != m_movies.selectedIndex())
        m_movies.select(row);
}

void SaverPage::enableMinutes(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui().EditScreenSaverTime, ui().UpDownScreenSaverTime, ui().Label1, ui().Label2})
        control->setEnabled(enabled);
    ShowAsUsable(ui().EditScreenSaverTime, enabled);
}

void SaverPage::RadioPlayCount1Click()
{
    enableMinutes(false);
}

void SaverPage::RadioPlayCount2Click()
{
    enableMinutes(true);
}

void SaverPage::ButtonAddScreenFileClick()
{
    if (!context().services.openDialog)
        return;
    const QString chosen = context().services.openDialog->openFile(
        &context().dialog, TOptionsForm::movieFileFilter(), ChooserFolder(m_lastMovieFile));
    if (chosen.isEmpty())
        return;
    m_lastMovieFile = chosen;
    m_movies.AddFile(chosen);
    moviesEdited();
}

void SaverPage::ButtonAddScreenDirClick()
{
    m_movies.AddFolder(&context().dialog);
    moviesEdited();
}

void SaverPage::SpeedRemoveScreenFileClick()
{
    m_movies.Remove();
    moviesEdited();
}

void SaverPage::ButtonClearScreenClick()
{
    m_movies.Clear();
    moviesEdited();
}

void SaverPage::ListBoxSaversDblClick()
{
    m_movies.OpenSelected();
}

void SaverPage::ButtonPasswordClick()
{
    if (!m_passwordForm)
        return;
    m_passwordForm->clearEntries(); // the stored password is never shown
    const int result = m_passwordForm->exec();
    if (result == TPasswordForm::ResultClear) {
        storePassword(QString());
    } else if (result == TPasswordForm::ResultOk) {
        const QString entry = m_passwordForm->password();
        if (entry != m_passwordForm->retyped()) {
            report(TOptionsForm::passwordMismatchMessage());
            return;
        }
        // Always the digest form: a password that an earlier version kept in
        // the clear is replaced by it here.
        runStep([&] { storePassword(HashPassword(entry)); });
    }
    // Anything else (Cancel, the close box) changes nothing.
}

void SaverPage::storePassword(const QString& stored)
{
    runStep([&] {
        TRegistry key(context().services.registry);
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, true))
            return; // nothing is written and nothing said
        Settings::Write<Settings::ScreenPassword>(key, stored);
        key.CloseKey();
    });
}

} // namespace lumet
