// SPDX-License-Identifier: GPL-3.0-or-later
// Helper of translucent_cost.py.
//   play <webDir> <movie> <width> <height> <shapeEveryMs>: a translucent
//     window (alpha visual, transparent page) in which Ruffle plays the
//     movie at that size, as the translucent stage does. With shapeEveryMs
//     above 0, the window's shape follows the page's alpha that often: the
//     page is read back, its alpha turned into a region and set on the
//     window, so that clicks on transparent pixels would reach what lies
//     below. Prints the mean milliseconds of one such update at the end
//     (SIGTERM).
#include <QApplication>
#include <QBitmap>
#include <QElapsedTimer>
#include <QImage>
#include <QRegion>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerm(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7 || QByteArray(argv[1]) != "play") {
        std::fprintf(stderr, "usage: %s play <webDir> <movie> <w> <h> <shapeEveryMs>\n", argv[0]);
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software"); // as lumet does without a GPU
    QApplication app(argc, argv);
    const QString web = QString::fromLocal8Bit(argv[2]);
    const QString movie = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[3])).toString();
    const int w = QString::fromLatin1(argv[4]).toInt();
    const int h = QString::fromLatin1(argv[5]).toInt();
    const int shapeEveryMs = QString::fromLatin1(argv[6]).toInt();

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setGeometry(100, 100, w, h);
    QWebEngineView view(&window);
    view.setGeometry(0, 0, w, h);
    view.page()->setBackgroundColor(Qt::transparent);
    view.setHtml(QStringLiteral("<!doctype html><html><head><script>"
                                "window.RufflePlayer={config:{autoplay:'on',splashScreen:false,"
                                "unmuteOverlay:'hidden',wmode:'transparent'}};</script>"
                                "<script src='ruffle/ruffle.js'></script>"
                                "<style>html,body{background:transparent}</style></head>"
                                "<body style='margin:0;overflow:hidden'>"
                                "<embed src='%1' width='%2' height='%3' wmode='transparent'>"
                                "</body></html>")
                     .arg(movie.toHtmlEscaped(), QString::number(w), QString::number(h)),
                 QUrl::fromLocalFile(web + QStringLiteral("/")));
    window.show();

    qint64 updates = 0;
    qint64 nanos = 0;
    qint64 rects = 0; // the shape's rectangles: none would mean an empty read-back
    QTimer shaper;
    QObject::connect(&shaper, &QTimer::timeout, &window, [&] {
        QElapsedTimer clock;
        clock.start();
        const QImage page = view.grab().toImage();
        const QRegion opaque(QBitmap::fromImage(page.createAlphaMask()));
        window.windowHandle()->setMask(opaque.isEmpty() ? QRegion(0, 0, w, h) : opaque);
        nanos += clock.nsecsElapsed();
        rects += opaque.rectCount();
        ++updates;
    });
    if (shapeEveryMs > 0)
        shaper.start(shapeEveryMs);

    // SIGTERM ends the run and reports what the shape cost.
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe);
    std::signal(SIGTERM, onTerm);
    QSocketNotifier term(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&term, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    const int code = app.exec();
    if (updates > 0)
        std::printf("shape updates %lld, mean %.2f ms, mean %lld rectangles\n",
                    static_cast<long long>(updates), static_cast<double>(nanos) / updates / 1e6,
                    rects / updates);
    std::fflush(stdout);
    return code;
}
