// SPDX-License-Identifier: GPL-3.0-or-later
// An ordinary window beside the screen saver: it says every key it gets and
// when it is asked to close (then it closes). Run under another name, it
// stands for a task manager.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWidget>

#include <cstdio>

namespace {

class Recorder : public QWidget
{
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        std::printf("key %d\n", event->key());
        std::fflush(stdout);
    }
    void closeEvent(QCloseEvent* event) override
    {
        std::printf("closed\n");
        std::fflush(stdout);
        event->accept();
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Recorder window;
    window.setWindowTitle(QStringLiteral("recorder"));
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    return app.exec();
}
