// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionsForm.h"

#include "shared/Settings.h"
#include "shared/ui/DialogPlacement.h"
#include "ui_OptionsForm.h"

#include <QLineEdit>

namespace nimbra {

TOptionsForm::TOptionsForm(QWidget* parent)
    : QDialog(parent, DialogWindowFlags()), m_ui(std::make_unique<Ui::TOptionsForm>())
{
    m_ui->setupUi(this);
    constexpr Settings::Reader reader = Settings::Reader::NimbraSettings;
    m_ui->UpDown1->setRange(Settings::ScreenPlayTime::minimumFor(reader),
                            Settings::ScreenPlayTime::maximumFor(reader));
    // The number is read-only text: only the arrows (and the arrow keys)
    // change it, so it never holds anything but a number in range.
    if (auto* edit = m_ui->UpDown1->findChild<QLineEdit*>()) {
        edit->setObjectName(QStringLiteral("Edit1"));
        edit->setReadOnly(true);
    }
    // toggled, not clicked: checking a button from code must switch the
    // minutes too, as a click does.
    connect(m_ui->RadioPlayCount1, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RadioPlayCount1Click();
    });
    connect(m_ui->RadioPlayCount2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RadioPlayCount2Click();
    });
    connect(m_ui->ButtonOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_ui->ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
    m_ui->RadioRestore1->setChecked(true);
    m_ui->RadioPlayCount2->setChecked(true);
}

TOptionsForm::~TOptionsForm() = default;

void TOptionsForm::load(const SaverOptions& options)
{
    (Settings::ScreenRestore::value(options.RestoreWay) == 1 ? m_ui->RadioRestore1
                                                             : m_ui->RadioRestore2)
        ->setChecked(true);
    (Settings::ScreenPlayCount::value(options.PlayCount) == 1 ? m_ui->RadioPlayCount1
                                                              : m_ui->RadioPlayCount2)
        ->setChecked(true);
    m_ui->UpDown1->setValue(
        Settings::ScreenPlayTime::value(Settings::Reader::NimbraSettings, options.PlayTime));
}

SaverOptions TOptionsForm::chosen() const
{
    SaverOptions options;
    options.RestoreWay = m_ui->RadioRestore1->isChecked() ? 1 : 2;
    options.PlayCount = m_ui->RadioPlayCount1->isChecked() ? 1 : 2;
    options.PlayTime = m_ui->UpDown1->value();
    return options;
}

QRadioButton* TOptionsForm::RadioRestore1() const
{
    return m_ui->RadioRestore1;
}
QRadioButton* TOptionsForm::RadioRestore2() const
{
    return m_ui->RadioRestore2;
}
QRadioButton* TOptionsForm::RadioPlayCount1() const
{
    return m_ui->RadioPlayCount1;
}
QRadioButton* TOptionsForm::RadioPlayCount2() const
{
    return m_ui->RadioPlayCount2;
}
QSpinBox* TOptionsForm::UpDown1() const
{
    return m_ui->UpDown1;
}

void TOptionsForm::RadioPlayCount1Click()
{
    enableMinutes(false);
}

void TOptionsForm::RadioPlayCount2Click()
{
    enableMinutes(true);
}

void TOptionsForm::enableMinutes(bool enabled)
{
    m_ui->UpDown1->setEnabled(enabled);
    m_ui->Label1->setEnabled(enabled);
    m_ui->Label2->setEnabled(enabled);
}

void TOptionsForm::showEvent(QShowEvent* event)
{
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

} // namespace nimbra
