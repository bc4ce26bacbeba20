// SPDX-License-Identifier: GPL-3.0-or-later
// Movies written the way old movies were, played by the bare player (the
// movie alone, as a standalone player would open it) and through nimbra's
// Flash control: both must end on the same frame with the same picture.
// Each frame of a fixture fills the stage with a colour of its own, so the
// picture tells the frame.
#include "Movie.h"
#include "SwfActions.h"
#include "SwfWriter.h"
#include "nimbra/ShockwaveFlash.h"
#include "nimbra/ShockwaveFlashLibrary.h"
#include "nimbra/ShockwaveFlashProcess.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace swfmake;

constexpr int kWidth = 200;
constexpr int kHeight = 150;
constexpr int kTagDefineSprite = 39;
constexpr int kUrlProperty = 15;
const QColor kBackground(30, 30, 30);

// The colour that fills the stage on `frame` (1-based) of the movie drawn
// with `palette`.
QColor frameColour(int palette, int frame)
{
    return QColor((frame * 4) % 256, palette == 0 ? 200 : 60, (palette * 120 + frame * 9) % 256);
}

Rgba rgba(const QColor& c)
{
    return Rgba{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                static_cast<std::uint8_t>(c.blue()), 255};
}

QByteArray u16(int v)
{
    QByteArray out;
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>((v >> 8) & 0xff));
    return out;
}

QByteArray placeObject(int depth, int character, bool replace)
{
    QByteArray body;
    body.append(static_cast<char>(replace ? 0x03 : 0x02)); // character, move
    body += u16(depth) + u16(character);
    return tag(TagPlaceObject2, body);
}

struct Fixture
{
    int frames = 10;
    int palette = 0;
    std::map<int, ActionWriter> actions; // by 1-based frame
    // A sprite placed on frame 1 over the picture: its frames' actions (it
    // draws nothing).
    std::vector<ActionWriter> sprite;
    // A full-stage rectangle of this colour instead of the frames' own.
    std::optional<QColor> fill;
};

// Compressed from SWF 6 on, where old tools compressed by default.
QByteArray writeFixture(int version, const Fixture& f)
{
    QByteArray tags;
    if (version >= 8)
        tags += tag(TagFileAttributes, QByteArray(4, '\0'));
    QByteArray bg;
    bg.append(static_cast<char>(kBackground.red()));
    bg.append(static_cast<char>(kBackground.green()));
    bg.append(static_cast<char>(kBackground.blue()));
    tags += tag(TagSetBackgroundColor, bg);
    const int shapes = f.fill ? 1 : f.frames;
    for (int k = 1; k <= shapes; ++k) {
        const QColor c = f.fill ? *f.fill : frameColour(f.palette, k);
        tags += tag(TagDefineShape3, encodeShape(static_cast<std::uint16_t>(k),
                                                 rectangle(kWidth, kHeight, rgba(c))));
    }
    const int spriteId = shapes + 1;
    if (!f.sprite.empty()) {
        QByteArray inner;
        for (const ActionWriter& a : f.sprite)
            inner += doActionTag(a) + tag(TagShowFrame, {});
        inner += tag(TagEnd, {});
        tags +=
            tag(kTagDefineSprite, u16(spriteId) + u16(static_cast<int>(f.sprite.size())) + inner);
    }
    for (int k = 1; k <= f.frames; ++k) {
        if (k == 1 || !f.fill)
            tags += placeObject(1, f.fill ? 1 : k, k > 1);
        if (k == 1 && !f.sprite.empty())
            tags += placeObject(2, spriteId, false);
        if (const auto a = f.actions.find(k); a != f.actions.end())
            tags += doActionTag(a->second);
        tags += tag(TagShowFrame, {});
    }
    tags += tag(TagEnd, {});
    return assembleMovie(version, kWidth, kHeight, 24, f.frames, tags, version >= 6);
}

// Action snippets, each in the oldest form its idiom has.
void stopHere(ActionWriter& a)
{
    a.op(ActionStop);
}

void gotoAndStopOnLevel0(ActionWriter& a, int frame) // tellTarget, SWF 3
{
    a.setTarget(QStringLiteral("_level0"));
    a.gotoFrame(static_cast<std::uint16_t>(frame - 1));
    a.op(ActionStop);
    a.setTarget(QString());
}

// _level0.<method>(args...), SWF 5
void callLevel0(ActionWriter& a, const QString& method, std::initializer_list<PushValue> args)
{
    for (auto it = std::rbegin(args); it != std::rend(args); ++it)
        a.push({*it});
    a.push({static_cast<std::int32_t>(args.size())});
    a.getVariable(QStringLiteral("_level0"));
    a.push({method});
    a.op(ActionCallMethod);
    a.op(ActionPop);
}

// if (<string on the stack> eq value) { then } else { otherwise }
template <typename Then, typename Otherwise>
void ifEquals(ActionWriter& a, const QString& value, Then then, Otherwise otherwise)
{
    const auto no = a.newLabel();
    const auto end = a.newLabel();
    a.push({value});
    a.op(ActionStringEquals);
    a.op(ActionNot);
    a.branchIf(no);
    then();
    a.jump(end);
    a.place(no);
    otherwise();
    a.place(end);
}

// loadMovieNum / loadVariablesNum, SWF 4
void loadIntoLevel(ActionWriter& a, const QString& url, int level, bool variables)
{
    a.push({url, QStringLiteral("_level%1").arg(level)});
    a.getUrl2(variables ? 0x80 : 0x00); // the load-variables flag
}

struct Probe
{
    QPoint at;
    QColor colour;
};

struct IdiomCase
{
    const char* name;
    std::vector<int> versions;
    // Writes the movie and whatever lies beside it into `dir`; the path of
    // the movie to play.
    std::function<QString(const QDir& dir, int version)> write;
    int frame;                 // 0-based frame the movie ends on
    int total;                 // the control's TotalFrames
    std::vector<Probe> probes; // the picture at the end
    QSize view = QSize(kWidth, kHeight);
    // Played unwatched: the control's frame follows the clock over the
    // movie's own count (the picture is still the movie's).
    bool onTheClock = false;
};

QString writeFile(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QString writeMain(const QDir& dir, int version, const Fixture& f)
{
    return writeFile(dir, QStringLiteral("main.swf"), writeFixture(version, f));
}

const QPoint kCentre(kWidth / 2, kHeight / 2);

std::vector<IdiomCase> idiomCases()
{
    std::vector<IdiomCase> cases;
    cases.push_back({"Level0Stop",
                     {5, 6, 7, 8},
                     [](const QDir& dir, int v) {
                         Fixture f;
                         callLevel0(f.actions[1], QStringLiteral("stop"), {});
                         return writeMain(dir, v, f);
                     },
                     0,
                     10,
                     {{kCentre, frameColour(0, 1)}}});
    cases.push_back({"Level0GotoAndStop",
                     {5, 6, 7, 8},
                     [](const QDir& dir, int v) {
                         Fixture f;
                         callLevel0(f.actions[1], QStringLiteral("gotoAndStop"), {std::int32_t{3}});
                         return writeMain(dir, v, f);
                     },
                     2,
                     10,
                     {{kCentre, frameColour(0, 3)}}});
    cases.push_back({"TellTargetLevel0",
                     {4, 5, 6, 7, 8},
                     [](const QDir& dir, int v) {
                         Fixture f;
                         gotoAndStopOnLevel0(f.actions[1], 4);
                         return writeMain(dir, v, f);
                     },
                     3,
                     10,
                     {{kCentre, frameColour(0, 4)}}});
    cases.push_back({"Level0VariableReadBySprite",
                     {4, 5, 6, 7, 8},
                     [](const QDir& dir, int v) {
                         Fixture f;
                         f.actions[1].push({QStringLiteral("mode"), QStringLiteral("go")});
                         f.actions[1].op(ActionSetVariable);
                         f.sprite.resize(2);
                         ActionWriter& a = f.sprite[1];
                         a.push({QStringLiteral("_level0:mode")});
                         a.op(ActionGetVariable);
                         ifEquals(
                             a, QStringLiteral("go"), [&] { gotoAndStopOnLevel0(a, 3); }, [] {});
                         stopHere(a);
                         return writeMain(dir, v, f);
                     },
                     2,
                     10,
                     {{kCentre, frameColour(0, 3)}}});
    cases.push_back({"Level0OnEnterFrameReplaced",
                     {6, 7, 8},
                     [](const QDir& dir, int v) {
                         Fixture f;
                         f.frames = 60;
                         ActionWriter& a = f.actions[1];
                         a.getVariable(QStringLiteral("_level0"));
                         a.push({QStringLiteral("onEnterFrame")});
                         a.defineFunction(QString(), {}, ActionWriter());
                         a.op(ActionSetMember);
                         stopHere(f.actions[60]);
                         return writeMain(dir, v, f);
                     },
                     59,
                     60,
                     {{kCentre, frameColour(0, 60)}}});
    cases.push_back({"LoadMovieIntoLevel0",
                     {4, 5, 6, 7, 8},
                     [](const QDir& dir, int v) {
                         Fixture next;
                         next.frames = 5;
                         next.palette = 1;
                         stopHere(next.actions[4]);
                         writeFile(dir, QStringLiteral("next.swf"), writeFixture(v, next));
                         Fixture f;
                         loadIntoLevel(f.actions[1], QStringLiteral("next.swf"), 0, false);
                         stopHere(f.actions[1]);
                         return writeMain(dir, v, f);
                     },
                     -1, // on the clock
                     10, // the count of the movie written into the list
                     {{kCentre, frameColour(1, 4)}},
                     {kWidth, kHeight},
                     true});
    cases.push_back({"PartLoadedByRelativeName",
                     {4, 5, 6, 7, 8},
                     [](const QDir& dir, int v) {
                         Fixture part;
                         part.frames = 1;
                         part.fill = QColor(250, 120, 0);
                         QDir(dir.filePath(QStringLiteral("parts"))).mkpath(QStringLiteral("."));
                         writeFile(dir, QStringLiteral("parts/part.swf"), writeFixture(v, part));
                         Fixture f;
                         loadIntoLevel(f.actions[1], QStringLiteral("parts/part.swf"), 5, false);
                         stopHere(f.actions[1]);
                         return writeMain(dir, v, f);
                     },
                     0,
                     10,
                     {{kCentre, QColor(250, 120, 0)}}});
    cases.push_back({"VariablesLoadedFromBesideTheMovie",
                     {4, 5, 6, 7, 8},
                     [](const QDir& dir, int v) {
                         writeFile(dir, QStringLiteral("vars.txt"), "mode=go&x=1");
                         Fixture f;
                         loadIntoLevel(f.actions[1], QStringLiteral("vars.txt"), 0, true);
                         // Frames 2-3 wait for the answer; frame 5 says it came.
                         ActionWriter& a = f.actions[3];
                         a.push({QStringLiteral("mode")});
                         a.op(ActionGetVariable);
                         ifEquals(
                             a, QStringLiteral("go"),
                             [&] {
                                 a.gotoFrame(4);
                                 stopHere(a);
                             },
                             [&] {
                                 a.gotoFrame(1);
                                 a.op(ActionPlay);
                             });
                         return writeMain(dir, v, f);
                     },
                     4,
                     10,
                     {{kCentre, frameColour(0, 5)}}});
    cases.push_back({"UrlOfLevel0IsTheMovies",
                     {4, 5, 6, 7, 8},
                     [](const QDir& dir, int v) {
                         Fixture f;
                         ActionWriter& a = f.actions[1];
                         a.push({QStringLiteral("_level0"), QString::number(kUrlProperty)});
                         a.op(ActionGetProperty);
                         a.push({QString(), QString::number(kUrlProperty)});
                         a.op(ActionGetProperty);
                         a.op(ActionStringEquals);
                         a.op(ActionNot);
                         const auto differ = a.newLabel();
                         a.branchIf(differ);
                         // The same URL, and it is the file's own.
                         a.push({QString(), QString::number(kUrlProperty)});
                         a.op(ActionGetProperty);
                         ifEquals(
                             a,
                             QUrl::fromLocalFile(dir.filePath(QStringLiteral("main.swf")))
                                 .toString(QUrl::FullyEncoded),
                             [&] {
                                 a.gotoFrame(5);
                                 stopHere(a);
                             },
                             [] {});
                         a.place(differ);
                         stopHere(a);
                         return writeMain(dir, v, f);
                     },
                     5,
                     10,
                     {{kCentre, frameColour(0, 6)}}});
    // Shown larger than its stage: not scaled, the movie sits in the middle
    // at its own size with its background around it.
    cases.push_back({"StageScaleModeSetByTheMovie",
                     {6, 7, 8},
                     [](const QDir& dir, int v) {
                         Fixture f;
                         ActionWriter& a = f.actions[1];
                         a.getVariable(QStringLiteral("Stage"));
                         a.push({QStringLiteral("scaleMode"), QStringLiteral("noScale")});
                         a.op(ActionSetMember);
                         stopHere(a);
                         return writeMain(dir, v, f);
                     },
                     0,
                     10,
                     {{QPoint(150, 100), frameColour(0, 1)},
                      {QPoint(20, 100), kBackground},
                      {QPoint(150, 12), kBackground}},
                     QSize(300, 200)});
    return cases;
}

struct IdiomParam
{
    IdiomCase idiom;
    int version;
};

std::vector<IdiomParam> idiomParams()
{
    std::vector<IdiomParam> out;
    for (const IdiomCase& c : idiomCases())
        for (int v : c.versions)
            out.push_back({c, v});
    return out;
}

bool closeTo(const QColor& a, const QColor& b, int tolerance = 10)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QImage grabView(QWebEngineView* view)
{
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool showsProbes(const QImage& img, const std::vector<Probe>& probes)
{
    for (const Probe& p : probes)
        if (!img.valid(p.at) || !closeTo(img.pixelColor(p.at), p.colour))
            return false;
    return true;
}

std::string describe(const QImage& img, const std::vector<Probe>& probes)
{
    std::string out;
    for (const Probe& p : probes)
        out += " " + img.pixelColor(p.at).name().toStdString() + " (want " +
               p.colour.name().toStdString() + ")";
    return out;
}

// The program folder, another one (an older build's) when asked.
QString appDir()
{
    return qEnvironmentVariable("LUMET_IDIOM_APP_DIR", QStringLiteral(LUMET_APP_DIR));
}

// The movie alone: Ruffle plays it by its URL with relative names resolved
// against its folder, as a standalone player does.
class BarePlayer
{
public:
    explicit BarePlayer(QSize size)
    {
        m_view.resize(size);
        m_view.show();
    }

    void load(const QString& path)
    {
        const QFileInfo file(path);
        const QString url = QUrl::fromLocalFile(file.absoluteFilePath()).toString();
        const QString base = QUrl::fromLocalFile(file.absolutePath() + QLatin1Char('/')).toString();
        m_view.setHtml(
            QStringLiteral("<!doctype html><html><head><style>html,body{margin:0;padding:0;"
                           "width:100%;height:100%;overflow:hidden}ruffle-player{display:block;"
                           "width:100%;height:100%}</style><script>window.RufflePlayer={config:{"
                           "autoplay:'on',splashScreen:false,unmuteOverlay:'hidden',"
                           "letterbox:'off'}};</script><script src='ruffle/ruffle.js'></script>"
                           "</head><body><script>var p=window.RufflePlayer.newest()"
                           ".createPlayer();document.body.appendChild(p);"
                           "p.load({url:'%1',base:'%2'});</script></body></html>")
                .arg(url, base),
            QUrl::fromLocalFile(appDir() + QStringLiteral("/web/")));
    }

    QWebEngineView* view() { return &m_view; }

private:
    QWebEngineView m_view;
};

CreateShockwaveFlashFn libraryFactory()
{
    static QLibrary library(appDir() + QLatin1Char('/') + QLatin1String(kShockwaveFlashLibrary));
    return reinterpret_cast<CreateShockwaveFlashFn>(library.resolve(kCreateShockwaveFlashSymbol));
}

class FlashIdiomTest : public ::testing::TestWithParam<IdiomParam>
{
};

TEST_P(FlashIdiomTest, ControlEndsOnTheFrameAndPictureOfTheMovieAlone)
{
    const IdiomCase& c = GetParam().idiom;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString movie = c.write(QDir(dir.path()), GetParam().version);

    BarePlayer bare(c.view);
    bare.load(movie);
    ASSERT_TRUE(waitFor([&] { return showsProbes(grabView(bare.view()), c.probes); }))
        << "alone, the movie shows" << describe(grabView(bare.view()), c.probes);

    QWidget window;
    window.resize(c.view);
    const CreateShockwaveFlashFn create = libraryFactory();
    ASSERT_NE(create, nullptr);
    std::unique_ptr<TShockwaveFlash> flash(
        create(&window, qPrintable(appDir() + QStringLiteral("/web/"))));
    flash->resize(c.view);
    window.show();
    flash->SetMovie(movie);
    auto* view = flash->findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    if (c.onTheClock) {
        ASSERT_TRUE(waitFor([&] { return flash->TotalFrames() == c.total; }));
        EXPECT_TRUE(flash->IsPlaying());
        ASSERT_TRUE(waitFor([&] { return showsProbes(grabView(view), c.probes); }))
            << "through the control, the movie shows" << describe(grabView(view), c.probes);
        pumpEvents(600);
        EXPECT_TRUE(showsProbes(grabView(view), c.probes));
        return;
    }
    ASSERT_TRUE(waitFor([&] {
        return flash->FrameNum() == c.frame && flash->TotalFrames() == c.total &&
               !flash->IsPlaying();
    })) << "the control stands on frame "
        << flash->FrameNum() << " of " << flash->TotalFrames()
        << (flash->IsPlaying() ? ", playing" : "");
    ASSERT_TRUE(waitFor([&] { return showsProbes(grabView(view), c.probes); }))
        << "through the control, the movie shows" << describe(grabView(view), c.probes);

    // Still there a moment later: nothing runs on behind the picture.
    pumpEvents(600);
    EXPECT_EQ(flash->FrameNum(), c.frame);
    EXPECT_FALSE(flash->IsPlaying());
    EXPECT_TRUE(showsProbes(grabView(view), c.probes));
    EXPECT_TRUE(showsProbes(grabView(bare.view()), c.probes));
}

INSTANTIATE_TEST_SUITE_P(Idioms, FlashIdiomTest, ::testing::ValuesIn(idiomParams()),
                         [](const ::testing::TestParamInfo<IdiomParam>& info) {
                             return std::string(info.param.idiom.name) + "_Swf" +
                                    std::to_string(info.param.version);
                         });

} // namespace

int main(int argc, char* argv[])
{
    PrepareShockwaveFlashProcess(); // before the application object
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
