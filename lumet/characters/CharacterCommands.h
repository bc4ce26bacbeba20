// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lumet/stage/StagePlacement.h"
#include "shared/Registry.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <functional>

class IFileOpenDialog;
class IMessageBox;
class QAction;
class QMenu;
class Stage;
class QWidget;

struct TSwfInfo;

// What the character commands need of the main window: the state they read
// and write (ShowLumet, LumetFile, CommandsEnabled) and its modal-step
// protocol.
class CharacterHost
{
public:
    CharacterHost() = default;
    virtual ~CharacterHost() = default;
    CharacterHost(const CharacterHost&) = delete;
    CharacterHost& operator=(const CharacterHost&) = delete;

    virtual bool showLumet() const = 0;
    virtual void setShowLumet(bool shown) = 0;
    virtual QString lumetFile() const = 0;
    virtual void setLumetFile(const QString& path) = 0;
    virtual void setCommandsEnabled(bool enabled) = 0;
    // Commands disabled, `step`, commands enabled again (also when `step`
    // throws; the exception goes on to the caller).
    virtual void RunModalStep(const std::function<void()>& step) = 0;
    virtual void UpdateMenuState() = 0;
    // Runs `step`; what it throws is shown, and the caller goes on.
    virtual void runStep(const std::function<void()>& step) = 0;
};

// What the character commands work with. Not owned; all must outlive them.
struct CharacterServices
{
    RegistryBackends registry;             // "LumetFile" stored at the last exit
    IMessageBox* messages = nullptr;       // the commands' two messages
    IFileOpenDialog* openDialog = nullptr; // OpenDialog1 of "Select Lumet File..."
    // The program folder and the user's data folder, both ending in "/":
    // the library is the characters of both.
    QString programDir;
    QString dataDir;
    // The window the messages and the file dialog are modal to (the main
    // window): modal to it alone, so the tray icon still answers.
    QWidget* owner = nullptr;
};

// The "Lumet Files" submenu as the main window made it.
struct CharacterMenu
{
    QMenu* menu = nullptr;        // MLumetFile's submenu
    QAction* separator = nullptr; // N3: the file items go above it
    QIcon fileIcon;               // image 9, an item not checked
    QIcon checkedIcon;            // image 11, the current character's item
};

// The character room: start-up's choice of character by play mode, the file
// items of the "Lumet Files" submenu with their check marks, and the commands
// that choose, hide and show the character on the stage. Capitalised names
// are the handlers the program is described with.
class CharacterCommands : public QObject
{
    Q_OBJECT

public:
    CharacterCommands(CharacterServices services, CharacterHost& host, Stage& stage,
                      CharacterMenu menu, QObject* parent = nullptr);

    // The random choice of play mode 2 draws from a generator seeded here.
    void seedRandom(quint32 seed) { m_random.seed(seed); }

    // Start-up's choice of character from the library by play `mode`, from
    // the "LumetFile" stored at the last exit. A full path, never empty; the
    // file need not exist.
    QString ChooseLumetFile(int mode);
    // Start-up: one file item per library file above N3, the current
    // character's checked.
    void buildLumetItems();
    // A file item of the "Lumet Files" submenu: shows that library file.
    void LumetItemClick(QAction* sender);
    // "Select Lumet File...": shows a file chosen in the file-open dialog.
    void MSelectLumetClick();
    // "Hide Lumet" / "Show Lumet".
    void MShowLumetClick();

    // The file items of the "Lumet Files" submenu, in menu order.
    QList<QAction*> lumetItems() const;

private:
    void checkLumetItem(const QString& name);
    void showCharacter(StageRule rule, const TSwfInfo& info);
    void showMessage(const QString& text);

    CharacterServices m_services;
    CharacterHost& m_host;
    Stage& m_stage;
    CharacterMenu m_menu;
    QRandomGenerator m_random;
};
