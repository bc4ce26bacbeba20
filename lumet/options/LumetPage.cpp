// SPDX-License-Identifier: GPL-3.0-or-later
#include "LumetPage.h"

#include "OptionsForm.h"
#include "lumet/characters/CharacterLibrary.h"
#include "platform/Shell.h"
#include "shared/DataFolder.h"
#include "ui_OptionsForm.h"

namespace lumet {

void LumetPage::loadStartUpValue()
{
    runStep([this] {
        TRegistry run(context().services.registry);
        run.SetRootKey(RootKey::LocalMachine);
        if (run.OpenKey(SettingsKeys::RunKey, false)) {
            StartWithWindows = run.ValueExists(SettingsKeys::RunValue);
            run.CloseKey();
        }
    });
}

void LumetPage::load(const Settings::ReportingReader& settings)
{
    LumetPlayMode = settings.get<Settings::LumetPlayMode>();
}

void LumetPage::fill()
{
    const DataFolder data(context().dataDir);
    ui().LabelLumetDir->setText(data.charactersFolder() + QLatin1Char('/'));
    // A long path is cut at the dialog's edge; the tip shows all of it.
    ui().LabelLumetDir->setToolTip(ui().LabelLumetDir->text());
    ui().ListBoxLumets->clear();
    m_characterPaths.clear();
    const CharacterLibrary::Library library =
        CharacterLibrary::Load(context().services.programDir, data.path());
    for (const CharacterLibrary::Character& character : library.characters()) {
        ui().ListBoxLumets->addItem(character.name);
        m_characterPaths.append(character.path);
    }
    ui().ListBoxLumets->setCurrentRow(-1);
    QRadioButton* const modes[] = {ui().RadioLumetPlayMode1, ui().RadioLumetPlayMode2,
                                   ui().RadioLumetPlayMode3};
    modes[Settings::LumetPlayMode::value(LumetPlayMode) - 1]->setChecked(true);
    ui().CheckBoxAutoRun->setChecked(StartWithWindows);
}

void LumetPage::saveStartUpValue()
{
    TRegistry run(context().services.registry);
    run.SetRootKey(RootKey::LocalMachine);
    if (!run.OpenKey(SettingsKeys::RunKey, false))
        return;
    const bool wanted = ui().CheckBoxAutoRun->isChecked();
    const bool present = run.ValueExists(SettingsKeys::RunValue);
    if (present && !wanted)
        run.DeleteValue(SettingsKeys::RunValue);
    else if (!present && wanted)
        run.WriteString(SettingsKeys::RunValue, context().services.executablePath);
    run.CloseKey();
}

void LumetPage::save(TRegistry& key)
{
    LumetPlayMode = ui().RadioLumetPlayMode1->isChecked()   ? 1
                    : ui().RadioLumetPlayMode2->isChecked() ? 2
                                                            : 3;
    Settings::Write<Settings::LumetPlayMode>(key, LumetPlayMode);
}

void LumetPage::ListBoxLumetsDblClick()
{
    const int row = ui().ListBoxLumets->currentRow();
    // A character is a movie to look at, never a program to run.
    if (row >= 0 && row < m_characterPaths.size() && context().services.shell)
        context().services.shell->openDocument(m_characterPaths.at(row));
}

} // namespace lumet
