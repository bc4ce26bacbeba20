// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExitPassForm.h"

#include "platform/TaskManagerGuard.h"
#include "ui_ExitPassForm.h"

#include <QKeyEvent>

namespace nimbra {

TExitPassForm::TExitPassForm(ITaskManagerGuard& taskManagers, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TExitPassForm>()), m_taskManagers(taskManagers)
{
    m_ui->setupUi(this);
    Edit1 = m_ui->Edit1;
    ButtonOk = m_ui->ButtonOk;
    ButtonCancel = m_ui->ButtonCancel;
    // Unmanaged, as the covers are: no frame to minimise, move or close it
    // by, and no window manager that would give it the focus.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint);
    // A pop-up menu takes the grab for itself and gives it up as it closes.
    Edit1->setContextMenuPolicy(Qt::NoContextMenu);
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, &TExitPassForm::Timer1Timer);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->installEventFilter(this);
}

TExitPassForm::~TExitPassForm() = default;

void TExitPassForm::FormActivate()
{
    Edit1->setFocus();
    Timer1.start();
}

void TExitPassForm::FormClose()
{
    Timer1.stop();
}

void TExitPassForm::Timer1Timer()
{
    m_taskManagers.closeTaskManagers();
}

bool TExitPassForm::Edit1KeyPress(int key)
{
    // Key_Enter is the one on the keypad. Any other key returns false and goes on to the edit box.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Pressed later, from the event loop, as a key the button itself got.
    ButtonOk->setFocus();
    QMetaObject::invokeMethod(ButtonOk, &QPushButton::click, Qt::QueuedConnection);
    return true;
}

void TExitPassForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
    // Given once it is mapped: the window manager gives an unmanaged window
    // none.
    activateWindow();
}

void TExitPassForm::hideEvent(QHideEvent* event)
{
    FormClose();
    QDialog::hideEvent(event);
}

bool TExitPassForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress)
        return Edit1KeyPress(static_cast<QKeyEvent*>(event)->key());
    return QDialog::eventFilter(watched, event);
}

} // namespace nimbra
