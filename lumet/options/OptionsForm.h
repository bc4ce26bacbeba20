// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/MovieList.h"
#include "shared/Registry.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class IFileOpenDialog;
class IFolderBrowser;
class ILibraryLoader;
class IMessageBox;
class IMountTable;
class IShell;
class QTreeWidgetItem;
class SoundLibrary;
class TPasswordForm;
class TRegistry;
class TTaskForm;
namespace Ui {
class TOptionsForm;
}

// What the options dialog works with. Not owned; all must outlive it.
struct OptionsFormServices
{
    RegistryBackends registry;
    IMessageBox* messages = nullptr;
    IFileOpenDialog* openDialog = nullptr; // OpenDialog1 (movies), OpenDialog2 (chime music)
    IFolderBrowser* folderBrowser = nullptr;
    IShell* shell = nullptr; // opens a movie or a character with its viewer
    IMountTable* mounts = nullptr;
    ILibraryLoader* libraries = nullptr; // the sound library
    QString programDir;                  // ends in "/"
    QString dataDir;                     // the user's data folder, ends in "/"
    // The program the desktop's autostart entry starts.
    QString executablePath;
};

// lumet's options dialog: the pages "Lumet", "Screen Savers", "Clock" and
// "Timer". Every opening fills all pages afresh from the settings and the two
// list files; OK writes them back; Cancel (and the close box) drops the edits.
// The dialog tells the main window nothing: after OK the caller reads the
// controls it needs (ui()).
//
// Handlers and held values keep the names the program is described with.
class TOptionsForm : public QDialog
{
    Q_OBJECT

public:
    enum Result
    {
        ResultOk = 1,
        ResultCancel = 2,
    };

    explicit TOptionsForm(OptionsFormServices services, QWidget* parent = nullptr);
    ~TOptionsForm() override;

    // The password dialog and the task wizard, both created by the entry
    // point; without them their buttons do nothing.
    void setPasswordForm(TPasswordForm* form) { m_passwordForm = form; }
    void setTaskForm(TTaskForm* form) { m_taskForm = form; }

    Ui::TOptionsForm& ui() { return *m_ui; }

    // --- Described handlers ---

    void FormCreate();
    // Fills every page. A step that fails (a list file that cannot be read,
    // a setting of the wrong type) is reported and the filling goes on.
    void FormActivate();
    // Writes the list files, the autostart entry and the settings, then
    // closes the dialog with ResultOk. A file that cannot be written is
    // reported, nothing after it is written and the dialog stays open.
    void OkButtonClick();

    void CheckBoxCorrectTimeClick();
    void ButtonPlayClockDingClick();
    void ButtonPlayClockRingClick();
    void ButtonOpenClockMusicClick();
    void ListBoxLumetsDblClick();

    void RadioPlayCount1Click();
    void RadioPlayCount2Click();
    void ButtonAddScreenFileClick();
    void ButtonAddScreenDirClick();
    void SpeedRemoveScreenFileClick();
    void ButtonClearScreenClick();
    void ListBoxSaversDblClick();
    void ButtonPasswordClick();

    void ButtonTaskAddClick();
    void ButtonTaskDeleteClick();
    void ButtonTaskModifyClick();
    void ButtonTaskActiveClick();

    // --- Held values, read at each opening and written by OK ---

    QString DataDir;
    int LumetPlayMode = 3;
    bool StartWithWindows = false;
    QString ScreenSaverFile;
    int ScreenPlayMode = 1;
    int ScreenRestore = 1;
    int ScreenPlayCount = 1;
    int ScreenPlayTime = 2;
    bool AlarmClock = false;
    int ClockSound = 1;
    int ClockDingIndex = 0;
    int ClockRingIndex = 0;
    QString ClockMusicFile;
    QStringList TaskLines;
    bool StartTask = false;

    // The movie list that the "Screen Savers" page edits.
    MovieList& movies() { return m_movies; }
    // The images of the task rows: 0 an inactive task, 1-5 the actions.
    const QList<QIcon>& taskImages() const { return m_taskImages; }
    // The image index a task row shows (-1 for none).
    int rowImage(int row) const;

    static QString musicFileFilter(); // OpenDialog2
    static QString movieFileFilter(); // OpenDialog1
    static QString selectItemMessage();
    static QString passwordMismatchMessage();

public Q_SLOTS:
    // The close box gives Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void connectHandlers();
    void fillSettings();
    void fillLumetPage();
    void fillSaverPage();
    void fillClockPage();
    void fillTimerPage();
    void writeSettings(TRegistry& key);
    void saveMovieList();
    void saveTaskLines();
    void updateStartUpValue();
    void showMovies();
    void moviesEdited();
    void setTaskRow(QTreeWidgetItem* row, const QString& line, bool modified);
    QTreeWidgetItem* selectedTaskRow() const;
    bool runTaskWizard(QString& line);
    void storePassword(const QString& stored);
    void report(const QString& message);
    // Runs `step`; an error it throws is reported and the caller goes on.
    // Returns whether the step finished.
    bool runStep(const std::function<void()>& step);

    std::unique_ptr<Ui::TOptionsForm> m_ui;
    OptionsFormServices m_services;
    std::unique_ptr<SoundLibrary> m_sound;
    MovieList m_movies;
    QStringList m_characterPaths; // what ListBoxLumets shows, by row
    QString m_lastMovieFile;      // where the movie chooser opens next
    QList<QIcon> m_taskImages;
    TPasswordForm* m_passwordForm = nullptr;
    TTaskForm* m_taskForm = nullptr;
    // A list file that exists but could not be read is not written back by
    // OK unless the user has changed its list: the empty page must not
    // replace what is still on disk.
    bool m_movieListUnread = false;
    bool m_taskFileUnread = false;
};
