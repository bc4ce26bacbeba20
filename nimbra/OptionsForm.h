// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

class QRadioButton;
class QSpinBox;

namespace nimbra {

namespace Ui {
class TOptionsForm;
}

// What the options dialog shows and gives back: "ScreenRestore",
// "ScreenPlayCount" and "ScreenPlayTime" as the settings dialog holds them.
struct SaverOptions
{
    int RestoreWay = 1;
    int PlayCount = 2;
    int PlayTime = 2;
};

// The screen saver's options: what ends it, one movie or several per run,
// and the minutes a short movie plays. The settings dialog loads the values
// it holds before each opening and takes chosen() after OK; the form writes
// nothing.
class TOptionsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOptionsForm(QWidget* parent = nullptr);
    ~TOptionsForm() override;

    // Shows `options`; values outside the offered ones show as the settings
    // table says (minutes outside the range as the nearest end).
    void load(const SaverOptions& options);
    SaverOptions chosen() const;

    QRadioButton* RadioRestore1() const;
    QRadioButton* RadioRestore2() const;
    QRadioButton* RadioPlayCount1() const;
    QRadioButton* RadioPlayCount2() const;
    // Edit1 with its up-down buddy: 1 to 10 minutes, changed by the arrows only.
    QSpinBox* UpDown1() const;

    // The minutes apply to "Play multi each time" alone.
    void RadioPlayCount1Click();
    void RadioPlayCount2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void enableMinutes(bool enabled);

    std::unique_ptr<Ui::TOptionsForm> m_ui;
};

} // namespace nimbra
