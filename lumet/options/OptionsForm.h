// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClockPage.h"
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
class TRegistry;

namespace lumet {

class LumetPage;
class SaverPage;
class TimerPage;
class TPasswordForm;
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
// "Timer", each a class of its own (OptionsPage). Every opening fills all
// pages afresh from the settings and the two list files; OK writes them
// back; Cancel (and the close box) drops the edits. The main window ticks
// the task timer's box before it runs the dialog and, after OK, takes over
// what chime() and startTask() say.
//
// Handlers keep the names the program is described with.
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
    void setPasswordForm(TPasswordForm* form);
    void setTaskForm(TTaskForm* form);

    // "Start Task Timer" as the running program has it.
    void setStartTask(bool on);
    // What the controls show: after OK, what was written.
    ChimeValues chime() const;
    bool startTask() const;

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

    // The movie list that the "Screen Savers" page edits.
    MovieList& movies();
    // The task lines as the "Timer" page holds them, row by row.
    const QStringList& taskLines() const;
    // The images of the task rows: 0 an inactive task, 1-5 the actions.
    const QList<QIcon>& taskImages() const;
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
    void report(const QString& message);
    // Runs `step`; an error it throws is reported and the caller goes on.
    // Returns whether the step finished.
    bool runStep(const std::function<void()>& step);

    std::unique_ptr<Ui::TOptionsForm> m_ui;
    OptionsFormServices m_services;
    QString m_dataDir;
    OptionsPageContext m_pageContext;
    // In the order the dialog fills and writes them.
    std::unique_ptr<LumetPage> m_lumetPage;
    std::unique_ptr<SaverPage> m_saverPage;
    std::unique_ptr<ClockPage> m_clockPage;
    std::unique_ptr<TimerPage> m_timerPage;
};

} // namespace lumet
