// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the task wizard for a new task as the options dialog does, with the
// dialog guard lumet installs, and prints the task line it gives back.
#include "lumet/tasks/TaskForm.h"
#include "platform/x11/DialogMinimiseGuard.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    DialogMinimiseGuard guard;
    app.installEventFilter(&guard);
    lumet::TTaskForm form(lumet::TaskFormServices{});
    const int result = form.exec();
    std::printf("result %d line %s\n", result, form.TaskLine.toUtf8().constData());
    return 0;
}
