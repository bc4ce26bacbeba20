// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/MovieList.h"
#include "shared/Registry.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class IFileOpenDialog;
class IFolderBrowser;
class IMessageBox;
class IMountTable;
class IShell;
class QLabel;
class QListWidget;
class QRadioButton;

namespace nimbra {

class TAboutForm;
class TOptionsForm;
class TPasswordForm;
namespace Ui {
class TMainForm;
}

// What the settings dialog works with. Not owned; all must outlive it.
struct SettingsFormServices
{
    RegistryBackends registry;
    // The plain messages, the errors (a failed file or a wrong-typed value)
    // and the warning that lumet has never run.
    IMessageBox* messages = nullptr;
    IFileOpenDialog* openDialog = nullptr;   // OpenDialog1
    IFolderBrowser* folderBrowser = nullptr; // "Add flash folder"
    IShell* shell = nullptr;                 // a double-clicked movie
    IMountTable* mounts = nullptr;           // folders a scan leaves out
    // The shared dialogs, made once by the mode that shows this one.
    TOptionsForm* optionsForm = nullptr;
    TPasswordForm* passwordForm = nullptr;
    TAboutForm* aboutForm = nullptr;
    // The user's data folder, ending in "/"; empty: the one of the user
    // running the program.
    QString dataDir;
};

// The screen saver's settings dialog: the movie list, the play mode, and the
// buttons to the password, options and About dialogs. The list and the play
// mode are stored by OK alone; the password and the options are stored as
// soon as their own dialogs close with OK.
//
// Names. The handlers, components and fields with capitalised names are the
// ones the dialog is described with; lower-case names are its own.
class TMainForm : public QDialog
{
    Q_OBJECT

public:
    explicit TMainForm(const SettingsFormServices& services, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Reads the settings and fills the dialog. A value of the wrong type is
    // reported and its default used. Without "ApplicationDir" it warns and
    // the dialog must not be shown: see startRefused().
    void FormCreate();
    bool startRefused() const { return m_startRefused; }
    void FormDestroy();

    void RadioPlayMode1Click() { PlayMode = 1; }
    void RadioPlayMode2Click() { PlayMode = 2; }
    void RadioPlayMode3Click() { PlayMode = 3; }
    void SpeedButtonAddFileClick();
    void SpeedButtonAddDirClick();
    void SpeedButtonRemoveClick();
    void SpeedButtonClearClick();
    void ListBox1Click();
    void ListBox1DblClick();
    void ButtonPasswordClick();
    void ButtonOptionsClick();
    void ButtonAboutClick();
    // Stores the selection, the play mode and the list; the dialog then
    // closes with OK whatever failed.
    void ButtonOkClick();

    const MovieList& movies() const { return *Movies; }

    // Fields, in the order the dialog is described with.
    std::unique_ptr<MovieList> Movies;
    QString AppDir;
    QString ListFileName;
    QString CurrentMovie; // "ScreenSaverFile" as read at the start
    int RestoreWay = 1;
    int PlayMode = 1;
    int PlayCount = 2;
    int PlayTime = 2;

    // The error wording of the program: the message with a full stop.
    static QString errorText(const QString& message);
    static QString notInstalledMessage();
    static QString passwordMismatchMessage();
    static QString openDialogFilter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs `step`; an error it raises is shown and the step abandoned.
    void guarded(const std::function<void()>& step);
    void showError(const QString& message);
    // Opens the program key, with creation; false when it does not open.
    bool openProgramKey(TRegistry& key);
    // Shows the model in the list box and the selected path in Label1.
    void showList();
    void showSelectedPath();

    std::unique_ptr<Ui::TMainForm> m_ui;
    SettingsFormServices m_services;
    bool m_startRefused = false;
    bool m_showingList = false;
    // The list file exists but could not be read, and the user has not
    // changed the (empty) list since.
    bool m_listUnread = false;
};

} // namespace nimbra
