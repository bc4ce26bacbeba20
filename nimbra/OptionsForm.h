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

// The screen saver's options: what ends it, one movie or several per run,
// and the minutes a short movie plays. The settings dialog sets the controls
// before each opening and reads them back after OK; the form writes nothing.
class TOptionsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOptionsForm(QWidget* parent = nullptr);
    ~TOptionsForm() override;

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
