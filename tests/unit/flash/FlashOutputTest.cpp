// SPDX-License-Identifier: GPL-3.0-or-later
// What the Flash control writes: ActionScript bytecode, the frame
// watcher, the player page; and what nimbra itself links.
#include "FrameWatcher.h"
#include "MovieSummary.h"
#include "PlayerPage.h"
#include "SwfActions.h"
#include "SwfWriter.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace swfmake;

// Checks output at the level each kind allows. Bytecode from ActionWriter is compared with exact
// byte lists made by this helper, as hex so that a failure can be read. Controller movies are read
// back through summarizeMovie, so those tests depend on that reader too, and are searched for the
// names baked into them. Player pages are searched as text, and nimbra's libraries are taken from
// the output of ldd.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

TEST(ActionWriterTest, PushEncodesEachKindOfValue)
{
    ActionWriter a;
    a.push({QStringLiteral("é"), std::int32_t{-2}, 1.5, true, Null{}, Undefined{}});
    // The length 22 counts a type byte with each value: 4 for the string with its closing zero, 5
    // for the integer, 9 for the double, 2 for true, and 1 each for null and undefined.
    const QByteArray expected =
        bytes({0x96, 22,   0,                            // Push, length
               0x00, 0xc3, 0xa9, 0x00,                   // "é" UTF-8
               0x07, 0xfe, 0xff, 0xff, 0xff,             // -2
               0x06, 0x00, 0x00, 0xf8, 0x3f, 0, 0, 0, 0, // 1.5, high word first
               0x05, 0x01, 0x02, 0x03,                   // true, null, undefined
               0x00});                                   // End
    EXPECT_EQ(a.bytes().toHex().toStdString(), expected.toHex().toStdString());
}

TEST(ActionWriterTest, JumpsReachTheirLabelsBackwardAndForward)
{
    ActionWriter a;
    const auto top = a.newLabel();
    const auto out = a.newLabel();
    a.place(top);
    a.op(ActionPlay); // @0
    a.branchIf(out);  // @1..5, ends at 6
    a.jump(top);      // @6..10, ends at 11
    a.place(out);     // @11
    a.op(ActionStop);
    // Offsets count from the end of the jump itself. The branch ends at 6 and goes to 11, so 5;
    // the jump ends at 11 and goes to 0, so -11, which is 0xfff5, low byte first.
    EXPECT_EQ(
        a.bytes().toHex().toStdString(),
        bytes({0x06, 0x9d, 2, 0, 5, 0, 0x99, 2, 0, 0xf5, 0xff, 0x07, 0x00}).toHex().toStdString());
}

TEST(ActionWriterTest, FunctionBodyFollowsItsHeaderWithItsOwnJumps)
{
    ActionWriter body;
    const auto end = body.newLabel();
    // The branch takes 5 bytes and skips the single byte of ActionStop, hence offset 1. Being
    // relative, it holds wherever the body ends up.
    body.branchIf(end);
    body.op(ActionStop);
    body.place(end);
    ActionWriter a;
    // The header's length 9 is 2 for the name, 2 for the parameter count, 3 for "op" and 2 for the
    // code size. The 6 bytes of body are not part of it.
    a.defineFunction(QStringLiteral("f"), {QStringLiteral("op")}, body);
    // name "f", 1 parameter "op", code size 6; then the body without End.
    EXPECT_EQ(a.bytes(false).toHex().toStdString(),
              bytes({0x9b, 9, 0, 'f', 0, 1, 0, 'o', 'p', 0, 6, 0, 0x9d, 2, 0, 1, 0, 0x07})
                  .toHex()
                  .toStdString());
}

TEST(ActionWriterTest, RefusesWhatItCannotWrite)
{
    ActionWriter unplaced;
    unplaced.jump(unplaced.newLabel());
    // The error comes from bytes() and not from jump(), since a label may still be placed after
    // the jump to it.
    EXPECT_THROW(unplaced.bytes(), WriteError);

    ActionWriter nul;
    // Strings in bytecode end at a zero byte, so one inside the text would cut it short.
    EXPECT_THROW(nul.push({QStringLiteral("a") + QChar(0) + QStringLiteral("b")}), WriteError);

    ActionWriter far;
    const auto start = far.newLabel();
    far.place(start);
    // Each action is one byte and the jump 5, so the way back is -40005, beyond the -32768 that a
    // signed 16-bit offset can hold.
    for (int i = 0; i < 40000; ++i)
        far.op(ActionPlay);
    far.jump(start);
    EXPECT_THROW(far.bytes(), WriteError);
}

TEST(FrameWatcherTest, WatcherIsASwf8MovieThatBakesInItsCallback)
{
    WatcherSpec spec;
    spec.callbackName = QStringLiteral("cbX7q2");
    const QByteArray swf = writeWatcherMovie(spec);
    const auto s = summarizeMovie(swf);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->version, 8); // ExternalInterface
    EXPECT_EQ(s->frameCount, 1);
    EXPECT_FALSE(s->actionScript3);
    EXPECT_TRUE(swf.contains(QByteArray("\0cbX7q2\0", 8)));
}

// The tag goes into movies of every version: a SWF 4 player skips what it
// does not know, so every action must be one SWF 4 has, and every value a
// string (the only kind SWF 4 pushes besides floats).
TEST(FrameWatcherTest, LoadTagUsesOnlySwf4Actions)
{
    const QByteArray t = watcherLoadTag(QStringLiteral("file:///web/w.swf"));
    ASSERT_GE(t.size(), 2);
    const int code = (static_cast<unsigned char>(t[0]) | static_cast<unsigned char>(t[1]) << 8);
    ASSERT_EQ(code >> 6, int(TagDoAction));
    qsizetype start = 2;
    qsizetype length = code & 63;
    if (length == 63) {
        length = static_cast<unsigned char>(t[2]) | static_cast<unsigned char>(t[3]) << 8;
        start = 6;
    }
    ASSERT_EQ(length, t.size() - start);
    const QSet<int> swf4{ActionNot, ActionStringEquals, ActionGetProperty, ActionPush,
                         ActionIf,  ActionGetUrl2,      ActionEnd};
    QStringList pushed;
    for (qsizetype i = start; i < t.size();) {
        const int op = static_cast<unsigned char>(t[i]);
        EXPECT_TRUE(swf4.contains(op)) << "action 0x" << std::hex << op;
        if (op < 0x80) {
            ++i;
            continue;
        }
        const int len = static_cast<unsigned char>(t[i + 1]) | static_cast<unsigned char>(t[i + 2])
                                                                   << 8;
        const QByteArray payload = t.mid(i + 3, len);
        if (op == ActionPush) {
            for (qsizetype j = 0; j < payload.size();) {
                EXPECT_EQ(payload[j], 0) << "a push that is not a string";
                const qsizetype end = payload.indexOf('\0', j + 1);
                ASSERT_GT(end, j);
                pushed << QString::fromUtf8(payload.mid(j + 1, end - j - 1));
                j = end + 1;
            }
        }
        i += 3 + len;
    }
    EXPECT_EQ(pushed, (QStringList{"", "11", "/", "file:///web/w.swf",
                                   QStringLiteral("_level%1").arg(kWatcherLevel)}));
}

TEST(PlayerPageTest, EveryScriptCarriesTheNonceUnderAStrictPolicy)
{
    PlayerPageSpec spec;
    spec.nonce = QStringLiteral("N0nce");
    spec.token = QStringLiteral("T0ken");
    spec.movieUrl = QStringLiteral("file:///m/a.swf");
    spec.watcherData = QByteArray("FWS\x08", 4);
    const QString html = playerPageHtml(spec);

    const QRegularExpression policy(QStringLiteral(
        "http-equiv=\"Content-Security-Policy\" content=\"script-src 'self' 'nonce-N0nce' "
        "'wasm-unsafe-eval';"));
    EXPECT_TRUE(policy.match(html).hasMatch()) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("unsafe-eval'")) &&
                 html.count(QLatin1String("unsafe-eval'")) >
                     html.count(QLatin1String("wasm-unsafe-eval'")));
    EXPECT_FALSE(html.contains(QLatin1String("unsafe-inline")));
    EXPECT_EQ(html.count(QLatin1String("<script")),
              html.count(QLatin1String("<script nonce=\"N0nce\"")));
    EXPECT_TRUE(html.contains(QLatin1String("allowScriptAccess:true")));
    EXPECT_FALSE(html.contains(QLatin1String("qwebchannel"), Qt::CaseInsensitive));

    // A movie played directly needs no script access.
    spec.watcherData.clear();
    EXPECT_TRUE(playerPageHtml(spec).contains(QLatin1String("allowScriptAccess:false")));
}

TEST(PlayerPageTest, AHostileFileNameStaysInsideItsString)
{
    PlayerPageSpec spec;
    spec.nonce = QStringLiteral("N");
    spec.token = QStringLiteral("T");
    // The name tries to end the string by quote, backslash and U+2028, which older JavaScript
    // takes as a line end, and to end the script element by its closing tag.
    spec.movieUrl = QStringLiteral("file:///x\"</script><script>alert(1)</script>'\\\u2028.swf");
    const QString html = playerPageHtml(spec);
    // The page has three scripts of its own; a fourth would have come out of the file name.
    EXPECT_EQ(html.count(QLatin1String("<script")), 3);
    EXPECT_EQ(html.count(QLatin1String("</script>")), 3);
    EXPECT_FALSE(html.contains(QChar(0x2028)));
    EXPECT_TRUE(html.contains(QLatin1String(
        "file:///x\\u0022\\u003c/script\\u003e\\u003cscript\\u003ealert(1)\\u003c/script\\u003e"
        "\\u0027\\u005c\\u2028.swf")));
}

TEST(PlayerPageTest, RandomNamesAreIdentifiersAndDiffer)
{
    const QString a = randomName(24);
    const QString b = randomName(24);
    EXPECT_NE(a, b);
    // A letter first and 23 letters or digits after it: a leading digit would not make an
    // identifier.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9]{23}$")).match(a).hasMatch());
}

// The cover window must be up before the web engine has loaded: nimbra
// opens the engine from its player library and links none of it.
TEST(NimbraLinkTest, NimbraLinksNoWebEngine)
{
    // ldd also lists libraries that come in through other libraries, so an indirect link to the
    // engine is found as well.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(LUMET_NIMBRA)});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libs = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    // Proves that ldd gave a real list; with empty output the check below would pass for nothing.
    ASSERT_TRUE(libs.contains(QLatin1String("libQt6Core"))) << libs.toStdString();
    EXPECT_FALSE(libs.contains(QLatin1String("WebEngine"))) << libs.toStdString();
}

} // namespace
