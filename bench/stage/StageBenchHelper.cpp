// SPDX-License-Identifier: GPL-3.0-or-later
// Helper of stage_cost.py.
//   play <webDir> <movie> <width> <height>: the baseline, a bare web view with
//     default settings in which Ruffle plays the movie at that size;
//   moving <x> <y> <width> <height> <timeoutMs> <command...>: runs the command
//     (the click that shows the character), then prints the milliseconds
//     until two screen copies of that area in a row show a character that
//     moves: both differ from the first copy, and from each other;
//   rebuilt <x> <y> <width> <height> <timeoutMs> <command...>: runs the
//     command (the release of a drag to that area), waits for the area to
//     show one colour only (the stage hidden over a plain wallpaper), then
//     prints the milliseconds from the command until a character moves
//     there, as above, against that plain copy.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

namespace {

int play(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    const QString web = QString::fromLocal8Bit(argv[2]);
    const QString movie = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[3])).toString();
    const int w = QString::fromLatin1(argv[4]).toInt();
    const int h = QString::fromLatin1(argv[5]).toInt();
    QWebEngineView view;
    view.setGeometry(100, 100, w, h);
    view.setHtml(QStringLiteral("<!doctype html><html><head><script>"
                                "window.RufflePlayer={config:{autoplay:'on',splashScreen:false,"
                                "unmuteOverlay:'hidden',wmode:'transparent'}};</script>"
                                "<script src='ruffle/ruffle.js'></script></head>"
                                "<body style='margin:0;overflow:hidden'>"
                                "<embed src='%1' width='%2' height='%3' wmode='transparent'>"
                                "</body></html>")
                     .arg(movie.toHtmlEscaped(), QString::number(w), QString::number(h)),
                 QUrl::fromLocalFile(web + QStringLiteral("/")));
    view.show();
    return app.exec();
}

bool isPlain(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return false;
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

// `moving` and `rebuilt`: see the file comment.
int timeToMovement(int argc, char** argv, bool afterPlain)
{
    QGuiApplication app(argc, argv);
    const QRect area(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(),
                     QString::fromLatin1(argv[4]).toInt(), QString::fromLatin1(argv[5]).toInt());
    const int timeoutMs = QString::fromLatin1(argv[6]).toInt();
    QStringList command;
    for (int i = 8; i < argc; ++i)
        command.append(QString::fromLocal8Bit(argv[i]));
    QScreen* screen = QGuiApplication::primaryScreen();
    const auto grab = [&] {
        return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    };
    QImage before = grab();
    QElapsedTimer clock;
    clock.start();
    QProcess::execute(QString::fromLocal8Bit(argv[7]), command);
    if (afterPlain) {
        for (before = grab(); !isPlain(before); before = grab()) {
            if (clock.elapsed() > timeoutMs) {
                std::printf("timeout (never hidden)\n");
                return 1;
            }
            QThread::msleep(5);
        }
    }
    QImage last = grab();
    while (clock.elapsed() < timeoutMs) {
        QThread::msleep(5);
        const QImage now = grab();
        if (now != before && last != before && now != last) {
            std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
            return 0;
        }
        last = now;
    }
    std::printf("timeout\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "play" && argc == 6)
        return play(argc, argv);
    if ((mode == "moving" || mode == "rebuilt") && argc >= 8)
        return timeToMovement(argc, argv, mode == "rebuilt");
    std::fprintf(stderr,
                 "usage: %s play <webDir> <movie> <w> <h> | "
                 "moving|rebuilt <x> <y> <w> <h> <timeoutMs> <command...>\n",
                 argv[0]);
    return 2;
}
