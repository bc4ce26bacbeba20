// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lumet/tasks/TaskForm.h"
#include "ui_TaskForm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

// What a user does in the options dialog and the task wizard.

inline void click(QAbstractButton* button)
{
    ASSERT_TRUE(button->isVisible() && button->isEnabled())
        << button->objectName().toStdString() << " cannot be clicked";
    // Check boxes and radio buttons take clicks on their mark only.
    const bool hasMark = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    const QPoint at = hasMark ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}
inline void clickNext(lumet::TTaskForm* wizard)
{
    click(wizard->ui().ButtonNext);
}

// Walks the task wizard through a turn-off task titled `title`, every day
// at `hour`:`minute`, and finishes it.
inline void finishTurnOffTask(lumet::TTaskForm* wizard, const QString& title, int hour, int minute)
{
    lumet::Ui::TTaskForm& ui = wizard->ui();
    click(ui.RadioAction1);
    clickNext(wizard);
    ui.EditTitle->selectAll();
    QTest::keyClicks(ui.EditTitle, title);
    clickNext(wizard);
    click(ui.RadioCycle1);
    clickNext(wizard);
    for (auto [box, value] : {std::pair{ui.UpDownHour, hour}, {ui.UpDownMinute, minute}}) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::number(value));
    }
    clickNext(wizard);
    clickNext(wizard); // Finish
}
