// SPDX-License-Identifier: GPL-3.0-or-later
// TMainForm: the character library, the "Lumet Files" submenu and the
// commands that choose, hide and show the character.
#include "MainForm.h"
#include "lumet/characters/CharacterLibrary.h"
#include "platform/FileOpenDialog.h"
#include "platform/MessageBox.h"
#include "shared/DataFolder.h"
#include "shared/SettingsKeys.h"
#include "shared/Swfinf.h"

#include <QFileInfo>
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

QString TMainForm::ChooseLumetFile(int mode)
{
    QString stored;
    TRegistry key(m_services.registry);
    key.SetRootKey(RootKey::LocalMachine);
    if (key.OpenKey(SettingsKeys::LumetKey, true)) {
        stored = readString(key, SettingsKeys::LumetFile, QString());
        key.CloseKey();
    }
    return CharacterLibrary::Load(ProgramDir, DataDir).choose(mode, stored, Random);
}

QList<QAction*> TMainForm::lumetItems() const
{
    QList<QAction*> items;
    for (QAction* action : MLumetFile->menu()->actions())
        if (action->property(kNameProperty).isValid())
            items.append(action);
    return items;
}

void TMainForm::buildLumetItems()
{
    const CharacterLibrary::Library library = CharacterLibrary::Load(ProgramDir, DataDir);
    const qsizetype current = library.currentIndex(LumetFile);
    QMenu* menu = MLumetFile->menu();
    for (qsizetype i = 0; i < library.characters().size(); ++i) {
        const CharacterLibrary::Character& character = library.characters()[i];
        auto* item = new QAction(CharacterLibrary::MenuCaption(character.name), menu);
        item->setObjectName(QStringLiteral("MLumet%1").arg(i));
        item->setProperty(kNameProperty, character.name);
        item->setProperty(kPathProperty, character.path);
        item->setCheckable(true);
        item->setIconVisibleInMenu(true);
        const bool checked = i == current;
        item->setChecked(checked);
        item->setIcon(ImageList1.icon(checked ? ImageList::CheckedFile : ImageList::File));
        menu->insertAction(N3, item);
        connect(item, &QAction::triggered, this, [this, item](bool checked) {
            // The menu has already flipped the check; the command decides it.
            item->setChecked(!checked);
            LumetItemClick(item);
        });
    }
}

void TMainForm::checkLumetItem(const QString& name)
{
    for (QAction* item : lumetItems()) {
        const bool checked = item->property(kNameProperty).toString() == name;
        item->setChecked(checked);
        item->setIcon(ImageList1.icon(checked ? ImageList::CheckedFile : ImageList::File));
    }
}

void TMainForm::showMessage(const QString& text)
{
    RunModalStep([this, &text] {
        if (m_services.messages)
            m_services.messages->showMessage(nullptr, text);
    });
}

void TMainForm::showCharacter(StageRule rule, const TSwfInfo& info)
{
    PlaceStage(rule, info);
    // A build that fails is reported by the caller's error box; the
    // character is shown again all the same, with the page it had.
    auto shown = qScopeGuard([this] { ShowLumet = true; });
    rebuildStage(0, true);
}

void TMainForm::LumetItemClick(QAction* sender)
{
    const QString name = sender->property(kNameProperty).toString();
    const QString path = sender->property(kPathProperty).toString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showMessage(kFileMissing);
        return;
    }
    auto update = qScopeGuard([this] {
        CommandsEnabled = true;
        UpdateMenuState();
    });
    // Read first: a file that cannot be read is reported and changes nothing.
    const TSwfInfo info = GetSwfInfo(path);
    checkLumetItem(name);
    LumetFile = path;
    showCharacter(StageRule::Menu, info);
}

void TMainForm::MSelectLumetClick()
{
    RunModalStep([this] {
        if (!m_services.openDialog)
            return;
        // The user's own characters when there are any, else the program's.
        const DataFolder data(DataDir);
        const QString folder = QFileInfo(data.charactersFolder()).isDir()
                                   ? data.charactersFolder()
                                   : ProgramDir + SettingsKeys::CharactersFolder;
        const QString chosen = m_services.openDialog->openFile(nullptr, kOpenFilter, folder);
        if (chosen.isEmpty())
            return; // cancelled
        // Read first: a name that cannot be read is reported and changes
        // nothing.
        const TSwfInfo info = GetSwfInfo(chosen);
        // Even a library file chosen this way leaves every item unchecked.
        checkLumetItem(QString());
        LumetFile = chosen;
        showCharacter(StageRule::Dialog, info);
    });
}

void TMainForm::MShowLumetClick()
{
    auto update = qScopeGuard([this] { UpdateMenuState(); });
    if (ShowLumet) {
        ShowLumet = false;
        HideStage();
    } else if (LumetFile.isEmpty()) {
        showMessage(kSelectFile);
    } else if (QFileInfo(LumetFile).isFile()) {
        // A character hidden since start-up has no stage yet.
        if (!StageBuilt()) {
            PlaceStage(StageRule::Startup, GetSwfInfo(LumetFile));
            BuildStage();
        }
        ShowLumet = true;
        ShowStage();
    } else {
        LumetFile.clear();
        showMessage(kSelectFile);
    }
}
