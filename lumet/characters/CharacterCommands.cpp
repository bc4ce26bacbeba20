// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/characters/CharacterCommands.h"
#include "platform/x11/RegularFile.h"

#include "lumet/characters/CharacterLibrary.h"
#include "lumet/stage/Stage.h"
#include "platform/FileOpenDialog.h"
#include "platform/MessageBox.h"
#include "shared/DataFolder.h"
#include "shared/Settings.h"
#include "shared/Swfinf.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>

namespace {

const QString kFileMissing = QStringLiteral("The lumet file does not exist.");
const QString kSelectFile = QStringLiteral("Please select a flash lumet file.");
const QString kOpenFilter = QStringLiteral("swf files(*.swf)|*.swf|any files(*.*)|*.*");

// The library file an item stands for. Kept apart from the caption, which
// doubles any "&" in the name.
const char* const kNameProperty = "lumetName";
const char* const kPathProperty = "lumetPath";

} // namespace

CharacterCommands::CharacterCommands(CharacterServices services, CharacterHost& host, Stage& stage,
                                     CharacterMenu menu, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_host(host), m_stage(stage),
      m_menu(std::move(menu))
{
}

QString CharacterCommands::ChooseLumetFile(int mode)
{
    QString stored;
    TRegistry key(m_services.registry);
    key.SetRootKey(RootKey::LocalMachine);
    if (key.OpenKey(SettingsKeys::LumetKey, true)) {
        // A value of the wrong type is reported and counts as empty.
        m_host.runStep([&] {
            stored = Settings::Read<Settings::LumetFile>(key, Settings::Reader::LumetStart);
        });
        key.CloseKey();
    }
    return CharacterLibrary::Load(m_services.programDir, m_services.dataDir)
        .choose(mode, stored, m_random);
}

QList<QAction*> CharacterCommands::lumetItems() const
{
    QList<QAction*> items;
    for (QAction* action : m_menu.menu->actions())
        if (action->property(kNameProperty).isValid())
            items.append(action);
    return items;
}

void CharacterCommands::buildLumetItems()
{
    const CharacterLibrary::Library library =
        CharacterLibrary::Load(m_services.programDir, m_services.dataDir);
    const qsizetype current = library.currentIndex(m_host.lumetFile());
    for (qsizetype i = 0; i < library.characters().size(); ++i) {
        const CharacterLibrary::Character& character = library.characters()[i];
        auto* item = new QAction(CharacterLibrary::MenuCaption(character.name), m_menu.menu);
        item->setObjectName(QStringLiteral("MLumet%1").arg(i));
        item->setProperty(kNameProperty, character.name);
        item->setProperty(kPathProperty, character.path);
        item->setCheckable(true);
        item->setIconVisibleInMenu(true);
        const bool checked = i == current;
        item->setChecked(checked);
        item->setIcon(checked ? m_menu.checkedIcon : m_menu.fileIcon);
        m_menu.menu->insertAction(m_menu.separator, item);
        connect(item, &QAction::triggered, this, [this, item](bool checked) {
            // The menu has already flipped the check; the command decides it.
            item->setChecked(!checked);
            LumetItemClick(item);
        });
    }
}

void CharacterCommands::checkLumetItem(const QString& name)
{
    for (QAction* item : lumetItems()) {
        const bool checked = item->property(kNameProperty).toString() == name;
        item->setChecked(checked);
        item->setIcon(checked ? m_menu.checkedIcon : m_menu.fileIcon);
    }
}

void CharacterCommands::showMessage(const QString& text)
{
    m_host.RunModalStep([this, &text] {
        if (m_services.messages)
            m_services.messages->showMessage(m_services.owner, text);
    });
}

void CharacterCommands::showCharacter(StageRule rule, const TSwfInfo& info)
{
    m_stage.PlaceStage(rule, info);
    // A build that fails is reported by the caller's error box; the
    // character is shown again all the same, with the page it had.
    auto shown = qScopeGuard([this] { m_host.setShowLumet(true); });
    m_stage.rebuild(true);
}

void CharacterCommands::LumetItemClick(QAction* sender)
{
    const QString name = sender->property(kNameProperty).toString();
    const QString path = sender->property(kPathProperty).toString();
    if (path.isEmpty() || !isRegularFile(path)) {
        showMessage(kFileMissing);
        return;
    }
    auto update = qScopeGuard([this] {
        m_host.setCommandsEnabled(true);
        m_host.UpdateMenuState();
    });
    // Read first: a file that cannot be read is reported and changes nothing.
    const TSwfInfo info = GetSwfInfo(path);
    checkLumetItem(name);
    m_host.setLumetFile(path);
    showCharacter(StageRule::Menu, info);
}

void CharacterCommands::MSelectLumetClick()
{
    m_host.RunModalStep([this] {
        if (!m_services.openDialog)
            return;
        // The user's own characters when there are any, else the program's.
        const DataFolder data(m_services.dataDir);
        const QString folder = QFileInfo(data.charactersFolder()).isDir()
                                   ? data.charactersFolder()
                                   : m_services.programDir + SettingsKeys::CharactersFolder;
        const QString chosen =
            m_services.openDialog->openFile(m_services.owner, kOpenFilter, folder);
        if (chosen.isEmpty())
            return; // cancelled
        // Read first: a name that cannot be read is reported and changes
        // nothing.
        const TSwfInfo info = GetSwfInfo(chosen);
        // Even a library file chosen this way leaves every item unchecked.
        checkLumetItem(QString());
        m_host.setLumetFile(chosen);
        showCharacter(StageRule::Dialog, info);
    });
}

void CharacterCommands::MShowLumetClick()
{
    auto update = qScopeGuard([this] { m_host.UpdateMenuState(); });
    const QString file = m_host.lumetFile();
    if (m_host.showLumet()) {
        m_host.setShowLumet(false);
        m_stage.HideStage();
    } else if (file.isEmpty()) {
        showMessage(kSelectFile);
    } else if (isRegularFile(file)) {
        // A character hidden since start-up has no stage yet.
        if (!m_stage.isBuilt()) {
            m_stage.PlaceStage(StageRule::Startup, GetSwfInfo(file));
            m_stage.BuildStage();
        }
        m_host.setShowLumet(true);
        m_stage.ShowStage();
    } else {
        m_host.setLumetFile(QString());
        showMessage(kSelectFile);
    }
}
