// SPDX-License-Identifier: GPL-3.0-or-later
// Helper of script_rate.py.
//   rate <webDir> <seconds> <loops>: lumet's web view plays a movie of ours
//     whose every frame runs an ActionScript loop of <loops> rounds of real
//     work (arithmetic on timeline variables, a string built and measured)
//     and then tells the page its frame count; prints the frames a second
//     it kept over <seconds>, after a settling start, as "rate: <fps>". The
//     engine's flags come from QTWEBENGINE_CHROMIUM_FLAGS as for the
//     programs. Ends with 1 when the movie never ran.
#include "SwfActions.h"
#include "SwfWriter.h"
#include "platform/web/RuffleView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace swfmake;

constexpr int kMovieRate = 24;
constexpr int kSettleMs = 4000; // the first frames of a new page come unevenly
constexpr ActionCode kMultiply = ActionCode(0x0c);
constexpr ActionCode kModulo = ActionCode(0x3f);
constexpr ActionCode kStringLength = ActionCode(0x14);

void setFromSum(ActionWriter& a, const QString& name, const QString& left, PushValue right,
                ActionCode how)
{
    a.push({name});
    a.getVariable(left);
    a.push({right});
    a.op(how);
    a.op(ActionSetVariable);
}

// n = n + 1; for (i = 0; i < loops; i++) { s = (s + i * 7) % 65521;
// t = "" + s; len = len + length(t); } fscommand("frame", n)
QByteArray frameActions(int loops)
{
    ActionWriter a;
    setFromSum(a, QStringLiteral("n"), QStringLiteral("n"), std::int32_t{1}, ActionAdd2);
    a.push({QStringLiteral("i"), std::int32_t{0}});
    a.op(ActionSetVariable);
    const auto test = a.newLabel();
    const auto body = a.newLabel();
    a.jump(test);
    a.place(body);
    a.push({QStringLiteral("s")});
    a.getVariable(QStringLiteral("s"));
    a.getVariable(QStringLiteral("i"));
    a.push({std::int32_t{7}});
    a.op(kMultiply);
    a.op(ActionAdd2);
    a.push({std::int32_t{65521}});
    a.op(kModulo);
    a.op(ActionSetVariable);
    a.push({QStringLiteral("t"), QString()});
    a.getVariable(QStringLiteral("s"));
    a.op(ActionStringAdd);
    a.op(ActionSetVariable);
    a.push({QStringLiteral("len")});
    a.getVariable(QStringLiteral("len"));
    a.getVariable(QStringLiteral("t"));
    a.op(kStringLength);
    a.op(ActionAdd2);
    a.op(ActionSetVariable);
    setFromSum(a, QStringLiteral("i"), QStringLiteral("i"), std::int32_t{1}, ActionAdd2);
    a.place(test);
    a.getVariable(QStringLiteral("i"));
    a.push({std::int32_t{loops}});
    a.op(ActionLess2);
    a.branchIf(body);
    a.push({QStringLiteral("FSCommand:frame")});
    a.getVariable(QStringLiteral("n"));
    a.getUrl2();
    return doActionTag(a);
}

QByteArray scriptMovie(int loops)
{
    // Frame 1 comes round again on every loop: its variables are set once.
    ActionWriter init;
    const auto started = init.newLabel();
    init.getVariable(QStringLiteral("started"));
    init.branchIf(started);
    for (const char* name : {"n", "s", "len"}) {
        init.push({QString::fromLatin1(name), std::int32_t{0}});
        init.op(ActionSetVariable);
    }
    init.push({QStringLiteral("started"), true});
    init.op(ActionSetVariable);
    init.place(started);
    QByteArray tags = tag(TagSetBackgroundColor, QByteArray("\x20\x40\x60", 3));
    tags += doActionTag(init);
    // Two frames, each running the work: the timeline loops between them.
    for (int frame = 0; frame < 2; ++frame) {
        tags += frameActions(loops);
        tags += tag(TagShowFrame, {});
    }
    tags += tag(TagEnd, {});
    return assembleMovie(8, 160, 180, kMovieRate, 2, tags, false);
}

QString page(const QString& movie)
{
    return QStringLiteral(
               "<!doctype html><html><head><style>html,body{margin:0;overflow:hidden}"
               "ruffle-player{display:block;width:160px;height:180px}</style><script>"
               "window.RufflePlayer={config:{autoplay:'on',splashScreen:false,"
               "unmuteOverlay:'hidden',contextMenu:'off',allowScriptAccess:true}};</script>"
               "<script src='ruffle/ruffle.js'></script></head><body><script>"
               "var p=window.RufflePlayer.newest().createPlayer();"
               "p.onFSCommand=function(c,a){if(c==='frame')console.log('frame '+a);return true;};"
               "document.body.appendChild(p);p.load({url:'%1'});</script></body></html>")
        .arg(QUrl::fromLocalFile(movie).toString(QUrl::FullyEncoded));
}

int rate(const QString& webDir, int seconds, int loops)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.swf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(scriptMovie(loops)) < 0)
        return 2;
    file.close();

    QWidget window;
    window.resize(160, 180);
    RuffleView view(&window);
    view.widget()->setGeometry(0, 0, 160, 180);
    QElapsedTimer clock;
    qint64 firstMs = -1, lastMs = -1;
    long long firstFrame = 0, lastFrame = 0;
    view.setConsoleHandler([&](const QString& line) {
        if (qEnvironmentVariableIsSet("SCRIPT_RATE_TRACE"))
            std::fprintf(stderr, "console: %s\n", qPrintable(line));
        if (!line.startsWith(QLatin1String("frame ")))
            return;
        const long long frame = line.mid(6).toLongLong();
        const qint64 now = clock.elapsed();
        if (now < kSettleMs)
            return;
        if (firstMs < 0) {
            firstMs = now;
            firstFrame = frame;
        }
        lastMs = now;
        lastFrame = frame;
    });
    clock.start();
    view.loadPage(page(path), QUrl::fromLocalFile(webDir + QStringLiteral("/")));
    window.show();
    QTimer::singleShot(60000 + kSettleMs + seconds * 1000, qApp, &QCoreApplication::quit);
    QTimer check;
    check.setInterval(100);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (firstMs >= 0 && lastMs - firstMs >= seconds * 1000LL)
            qApp->quit();
    });
    check.start();
    qApp->exec();
    if (firstMs < 0 || lastMs <= firstMs) {
        std::printf("rate: none (the movie never ran)\n");
        return 1;
    }
    std::printf("rate: %.2f\n", 1000.0 * double(lastFrame - firstFrame) / double(lastMs - firstMs));
    std::fflush(stdout);
    // The engine can hang winding down a page that outlived its event loop:
    // the figure is out, nothing else is owed.
    _exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    RuffleView::prepareProcess();
    QApplication app(argc, argv);
    RuffleView::finishProcess();
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("rate"))
        return rate(args[2], args[3].toInt(), args[4].toInt());
    std::fprintf(stderr, "usage: %s rate <webDir> <seconds> <loops>\n", argv[0]);
    return 2;
}
