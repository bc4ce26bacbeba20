// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClockPage.h"

#include "OptionsForm.h"
#include "lumet/sound/SoundLibrary.h"
#include "platform/FileOpenDialog.h"
#include "shared/ChooserFolder.h"
#include "ui_OptionsForm.h"

#include <QFileInfo>

namespace lumet {

ClockPage::ClockPage(const OptionsPageContext& context) : OptionsPage(context)
{
    if (context.services.libraries && context.services.messages)
        m_sound = std::make_unique<SoundLibrary>(*context.services.libraries,
                                                 *context.services.messages, &context.dialog);
}

ClockPage::~ClockPage() = default;

void ClockPage::fillSoundNames()
{
    ui().ComboBoxDing->clear();
    ui().ComboBoxRing->clear();
    if (!m_sound)
        return;
    QStringList dings;
    QStringList rings;
    m_sound->nameLists(dings, rings);
    ui().ComboBoxDing->addItems(dings);
    ui().ComboBoxRing->addItems(rings);
}

void ClockPage::load(const Settings::ReportingReader& settings)
{
    m_held.AlarmClock = settings.get<Settings::AlarmClock>();
    m_held.ClockSound = settings.get<Settings::ClockSound>();
    m_held.ClockDingIndex = settings.get<Settings::ClockDingIndex>();
    m_held.ClockRingIndex = settings.get<Settings::ClockRingIndex>();
    m_held.ClockMusicFile = settings.get<Settings::ClockMusicFile>();
}

void ClockPage::fill()
{
    ui().CheckBoxCorrectTime->setChecked(m_held.AlarmClock);
    CheckBoxCorrectTimeClick();
    QRadioButton* const sounds[] = {ui().RadioClockDing, ui().RadioClockRing, ui().RadioClockMusic};
    sounds[Settings::ClockSound::value(m_held.ClockSound) - 1]->setChecked(true);
    for (auto [box, index] : {std::pair{ui().ComboBoxDing, m_held.ClockDingIndex},
                              {ui().ComboBoxRing, m_held.ClockRingIndex}})
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    ui().EditClickMusic->setText(m_held.ClockMusicFile);
}

ChimeValues ClockPage::chosen() const
{
    ChimeValues values;
    values.AlarmClock = ui().CheckBoxCorrectTime->isChecked();
    values.ClockSound = ui().RadioClockDing->isChecked()   ? 1
                        : ui().RadioClockRing->isChecked() ? 2
                                                           : 3;
    values.ClockDingIndex = ui().ComboBoxDing->currentIndex();
    values.ClockRingIndex = ui().ComboBoxRing->currentIndex();
    values.ClockMusicFile = ui().EditClickMusic->text();
    return values;
}

void ClockPage::save(TRegistry& key)
{
    m_held = chosen();
    Settings::Write<Settings::AlarmClock>(key, m_held.AlarmClock);
    Settings::Write<Settings::ClockSound>(key, m_held.ClockSound);
    Settings::Write<Settings::ClockDingIndex>(key, m_held.ClockDingIndex);
    Settings::Write<Settings::ClockRingIndex>(key, m_held.ClockRingIndex);
    Settings::Write<Settings::ClockMusicFile>(key, m_held.ClockMusicFile);
}

void ClockPage::CheckBoxCorrectTimeClick()
{
    const bool on = ui().CheckBoxCorrectTime->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui().RadioClockDing, ui().RadioClockRing, ui().RadioClockMusic, ui().ComboBoxDing,
             ui().ButtonPlayClockDing, ui().ComboBoxRing, ui().ButtonPlayClockRing,
             ui().EditClickMusic, ui().ButtonOpenClockMusic})
        control->setEnabled(on);
    for (QWidget* box :
         std::initializer_list<QWidget*>{ui().ComboBoxDing, ui().ComboBoxRing, ui().EditClickMusic})
        ShowAsUsable(box, on);
}

void ClockPage::ButtonPlayClockDingClick()
{
    if (m_sound)
        m_sound->playDing(ui().ComboBoxDing->currentIndex(), 1);
}

void ClockPage::ButtonPlayClockRingClick()
{
    if (m_sound)
        m_sound->playRing(ui().ComboBoxRing->currentIndex());
}

void ClockPage::ButtonOpenClockMusicClick()
{
    if (!context().services.openDialog)
        return;
    const QString chosen = context().services.openDialog->openFile(
        &context().dialog, TOptionsForm::musicFileFilter(),
        ChooserFolder(ui().EditClickMusic->text(), MusicFolder()));
    if (!chosen.isEmpty())
        ui().EditClickMusic->setText(chosen);
}

} // namespace lumet
