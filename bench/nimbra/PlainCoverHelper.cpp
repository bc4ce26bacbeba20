// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of bench_saver_timing: the least a Qt Widgets program does to
// cover the screen (a black, frameless, full-screen window without pointer),
// so that the screen saver's start is read against what any such program
// costs on the same machine at the same moment.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, Qt::black);
    cover.setPalette(palette);
    cover.setAutoFillBackground(true);
    cover.setCursor(Qt::BlankCursor);
    cover.showFullScreen();
    return app.exec();
}
