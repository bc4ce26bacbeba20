// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

class ITaskManagerGuard;
class QLineEdit;
class QPushButton;

namespace nimbra {

namespace Ui {
class TExitPassForm;
}

// The exit password prompt of the full-screen player. While it is up it has
// the focus, so the keys that the player's grab (on throughout) lets reach
// the program's own windows reach it; it keeps task managers closed every
// 500 ms.
class TExitPassForm : public QDialog
{
    Q_OBJECT

public:
    explicit TExitPassForm(ITaskManagerGuard& taskManagers, QWidget* parent = nullptr);
    ~TExitPassForm() override;

    QLineEdit* Edit1 = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QTimer Timer1;

    void FormActivate();
    void FormClose();
    void Timer1Timer();
    // Enter in the password box confirms like OK. Returns whether the key was
    // consumed.
    bool Edit1KeyPress(int key);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TExitPassForm> m_ui;
    ITaskManagerGuard& m_taskManagers;
};

} // namespace nimbra
