// SPDX-License-Identifier: GPL-3.0-or-later
// Helper of flash_cost.py.
//   control <appDir> <movie>: the player library's control plays the movie
//     at the movie's size until killed;
//   bare <appDir> <movie>: the baseline, a bare web view in which Ruffle
//     plays the same movie at the same size;
//   frames <appDir> <seconds>: the control plays a movie that draws its own
//     frame number (a bar 4 px further right on each frame); the picture is
//     read back and compared with the control's frame number for <seconds>.
//     Prints the samples and the largest difference in frames.
#include "Movie.h"
#include "MovieSummary.h"
#include "nimbra/ShockwaveFlash.h"
#include "nimbra/ShockwaveFlashLibrary.h"
#include "nimbra/ShockwaveFlashProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

namespace {

// Both the width of the bar and its move per frame, in pixels, so neighbouring frames never
// overlap and a position names one frame.
constexpr int kBarStep = 4;
constexpr int kBarFrames = 60;

// Waits while still handling events. A plain sleep would stop the control and its page from making
// progress in this thread.
void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Ends the process with code 2 on failure, so callers need no null check for the library. The
// caller owns the result although it also has a parent, and must destroy it before that parent.
std::unique_ptr<TShockwaveFlash> makeControl(const QString& appDir, QWidget* parent)
{
    QLibrary library(appDir + QLatin1String("/") + QLatin1String(kShockwaveFlashLibrary));
    // resolve loads the library on demand and gives null both when loading fails and when the
    // symbol is absent, so one check covers both. The library stays loaded after the local
    // QLibrary object is gone.
    const auto create =
        reinterpret_cast<CreateShockwaveFlashFn>(library.resolve(kCreateShockwaveFlashSymbol));
    if (!create) {
        std::fprintf(stderr, "cannot load the player library: %s\n",
                     qPrintable(library.errorString()));
        std::exit(2);
    }
    // The UTF-8 bytes are a temporary that lasts only until create returns.
    return std::unique_ptr<TShockwaveFlash>(
        create(parent, (appDir + "/web/").toUtf8().constData()));
}

// Rounds to whole pixels, so 549.6 becomes 550. Control and bare both size themselves from here,
// which keeps their costs comparable.
QSize movieSize(const QString& path)
{
    const auto s = readMovieSummary(path);
    if (!s) {
        std::fprintf(stderr, "not a movie: %s\n", qPrintable(path));
        std::exit(2);
    }
    return QSize(qRound(s->widthPx()), qRound(s->heightPx()));
}

int control(const QString& appDir, const QString& movie)
{
    QWidget window;
    const QSize size = movieSize(movie);
    window.resize(size);
    // Declared after the window, so it is destroyed first. In the other order the window would
    // delete its child and the pointer would delete it again.
    auto flash = makeControl(appDir, &window);
    flash->resize(size);
    flash->SetMovie(movie);
    window.show();
    return qApp->exec();
}

int bare(const QString& appDir, const QString& movie)
{
    const QSize size = movieSize(movie);
    QWebEngineView view;
    view.resize(size);
    // The player's configuration is set before ruffle.js loads. The relative script path resolves
    // against the base address passed last, whose final slash keeps web in the path. Only %1 is
    // replaced; the other percent signs have no digit after them, so arg leaves them alone.
    view.setHtml(QStringLiteral("<!doctype html><html><head><style>html,body{margin:0;padding:0;"
                                "width:100%;height:100%;overflow:hidden;background:#000}"
                                "ruffle-player{display:block;width:100%;height:100%}</style>"
                                "<script>window.RufflePlayer={config:{autoplay:'on',"
                                "splashScreen:false,unmuteOverlay:'hidden',contextMenu:'off',"
                                "letterbox:'off',allowScriptAccess:false}};</script>"
                                "<script src='ruffle/ruffle.js'></script></head><body><script>"
                                "var p=window.RufflePlayer.newest().createPlayer();"
                                "document.body.appendChild(p);p.load({url:'%1'});</script>"
                                "</body></html>")
                     .arg(QUrl::fromLocalFile(movie).toString(QUrl::FullyEncoded)),
                 QUrl::fromLocalFile(appDir + QStringLiteral("/web/")));
    view.show();
    return qApp->exec();
}

QByteArray barMovie()
{
    swfmake::Movie m;
    m.version = 8;
    // 4 px times 60 frames makes a stage 240 px wide, with one slot for each frame.
    m.width = kBarStep * kBarFrames;
    m.height = 40;
    m.frameRate = 24;
    m.frameCount = kBarFrames;
    m.background = swfmake::Rgba{0, 0, 0, 255};
    m.shapes.push_back({QStringLiteral("bar"),
                        swfmake::rectangle(kBarStep, 40, swfmake::Rgba{255, 255, 255, 255})});
    // The bar travels 4 * 59 = 236 px, so the last frame shows it at 236 to 239, flush with the
    // right edge.
    m.objects.push_back(
        swfmake::slide(QStringLiteral("bar"), 1, kBarStep * (kBarFrames - 1), kBarFrames));
    return swfmake::writeMovie(m);
}

// The frame the picture shows (0-based), -1 when no bar is seen.
int shownFrame(const QImage& image)
{
    const int y = image.height() / 2;
    // The first bright pixel from the left is the bar's left edge. Adding half a step rounds to
    // the nearest slot, so edges at 38 to 41 all mean frame 10.
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) > 128)
            return (x + kBarStep / 2) / kBarStep;
    }
    return -1;
}

int frames(const QString& appDir, int seconds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bar.swf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(barMovie()) < 0)
        return 2;
    // Flushes the buffered bytes, so the control finds the whole movie on disk.
    f.close();

    QWidget window;
    const QSize size(kBarStep * kBarFrames, 40);
    window.resize(size);
    auto flash = makeControl(appDir, &window);
    flash->resize(size);
    bool ready = false;
    // Latches: once state 4 has been seen, later states do not clear it. Set before SetMovie so
    // that no early change is missed.
    flash->OnReadyStateChange = [&](int state) { ready = ready || state == 4; };
    flash->SetMovie(path);
    window.show();
    QElapsedTimer clock;
    clock.start();
    // The state arrives through the event loop, so the wait pumps it in 50 ms steps, for a minute
    // at most.
    while (!ready && clock.elapsed() < 60000)
        pump(50);
    if (!ready)
        return 2;
    pump(2000); // the first frames of a new page come unevenly

    int samples = 0, worst = 0, unreadable = 0;
    int off[4] = {}; // samples 0, 1, 2, more frames off
    clock.restart();
    // The long long factor keeps the product from overflowing int for large values of seconds.
    while (clock.elapsed() < seconds * 1000LL) {
        // The true frame lies between the control's answers before and after.
        const int before = flash->FrameNum();
        const QImage picture = flash->grab().toImage();
        const int after = flash->FrameNum();
        const int shown = shownFrame(picture);
        // Unreadable samples are counted apart and touch neither the worst difference nor the
        // bins.
        if (shown < 0 || before < 0 || after < 0) {
            ++unreadable;
        } else {
            // The movie loops, so the distance goes the shorter way round: frames 59 and 0 are 59
            // apart by subtraction, but 60 - 59 = 1 here.
            auto distance = [](int a, int b) {
                const int d = std::abs(a - b) % kBarFrames;
                return std::min(d, kBarFrames - d);
            };
            // The nearer answer counts: shown 30 with 29 before and 30 after gives 0. Both numbers
            // must count from 0.
            const int d = std::min(distance(shown, before), distance(shown, after));
            worst = std::max(worst, d);
            ++off[std::min(d, 3)];
            ++samples;
        }
        // At 24 frames a second this is about 2.3 frames, so samples do not keep hitting the same
        // point within a frame.
        pump(97);
    }
    std::printf("frames: %d samples over %d s, %d unreadable, largest difference %d frame(s) "
                "(exact %d, 1 off %d, 2 off %d, more %d)\n",
                samples, seconds, unreadable, worst, off[0], off[1], off[2], off[3]);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to come before the QApplication is constructed.
    PrepareShockwaveFlashProcess();
    QApplication app(argc, argv);
    // Taken from the application, which has already removed the options Qt itself understands, so
    // the size check sees the program name, the mode and its two operands.
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("control"))
        return control(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("bare"))
        return bare(args[2], args[3]);
    // Text that is not a number becomes 0, and the sampling loop then takes no samples.
    if (args.size() == 4 && args[1] == QLatin1String("frames"))
        return frames(args[2], args[3].toInt());
    std::fprintf(stderr, "usage: flash_bench_helper control|bare APPDIR MOVIE | frames APPDIR "
                         "SECONDS\n");
    return 2;
}
