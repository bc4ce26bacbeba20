// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the reminder window modally with the text of its first argument (CR LF
// written as "\r\n"), as the scheduler does, and says when it has closed.
#include "lumet/tasks/HintForm.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    lumet::THintForm form;
    QString text = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    text.replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
    form.setHintText(text);
    form.showHintModal();
    std::printf("closed\n");
    return 0;
}
