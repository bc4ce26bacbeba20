// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a movie may make a sound: only a movie read whole, with no sound
// and no code anywhere in it, may be played without an audio output.
#include "shared/SwfSound.h"
#include "Movie.h"
#include "shared/swf/SwfWriter.h"
#include "support/CaseName.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using swfmake::tag;

// Tag codes of the SWF format, kept as plain ints so that they can go straight to tag() and
// longHeader(). A new code needs a case of its own in the suites below, since the enum by itself
// tests nothing.
enum : int
{
    End = 0,
    ShowFrame = 1,
    // The button cases expect true although their bodies hold nothing but an id and zeros: the
    // tag's presence decides, not what the button contains.
    DefineButton = 7,
    DoAction = 12,
    DefineSound = 14,
    StartSound = 15,
    DefineButtonSound = 17,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    // Unlike the sound and code tags, this one and PlaceObject3 are judged by their flags. 0x06 is
    // expected to be silent, while 0x86, the same flags plus the top bit for event handlers, may
    // sound.
    PlaceObject2 = 26,
    DefineShape3 = 32,
    DefineButton2 = 34,
    DefineSprite = 39,
    SoundStreamHead2 = 45,
    // The import cases name a file but import zero assets and are still expected to sound.
    ImportAssets = 57,
    DoInitAction = 59,
    PlaceObject3 = 70,
    ImportAssets2 = 71,
    DoAbc = 82,
    StartSound2 = 89,
};

// Taking ints lets callers write values above 127, such as 0x86, which a list of signed chars
// would reject as narrowing. Appending one byte at a time also keeps the zeros, where a C string
// would stop at the first.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// A minimal shape with id 1, stored low byte first. It must stay above kFrame, which copies it
// during static initialisation, and those objects are initialised in the order they are written.
const QByteArray kShape = bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
const QByteArray kFrame =
    tag(DefineShape3, kShape) + tag(PlaceObject2, bytes({0x06, 1, 0, 1, 0})) + tag(ShowFrame, {});
// Kept out of kFrame so that a case can leave the End out, or put further tags behind it.
const QByteArray kEnd = tag(End, {});

// A sprite (id 2, one frame) holding `tags`, which bring their own End.
QByteArray sprite(const QByteArray& tags)
{
    // The tag's length covers the four bytes of id and frame count plus all of `tags`, so a case
    // can put tags after the inner End or omit that End without upsetting the tags that follow the
    // sprite.
    return tag(DefineSprite, bytes({2, 0, 1, 0}) + tags);
}

// The tag header alone of a tag that says it is `length` bytes long.
QByteArray longHeader(int code, quint32 length)
{
    // The first two bytes are the code shifted left by six, with all six length bits set to say
    // that a 32-bit length follows. For code 32 they are 0x3f and 0x08, which is 32 * 64 + 63 =
    // 2111 read low byte first.
    QByteArray out = bytes({0x3f | ((code & 3) << 6), code >> 2});
    // The length goes out low byte first, so 1000 becomes e8 03 00 00. No body is added, which
    // lets a case claim more bytes than it supplies.
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>(length >> (8 * i)));
    return out;
}

// Frame actions: a method call (as `new Sound().start()` ends in), and the
// timeline moves a character's frames commonly hold.
const QByteArray kCall = bytes({0x52, 0});
const QByteArray kTimeline =
    bytes({0x07, 0x06, 0x04, 0x05, 0x81, 2, 0, 3, 0, 0x8C, 2, 0, 'a', 0, 0});

QByteArray movie(const QByteArray& tags, bool compress = false)
{
    // The header values are the same for all cases, so the answer can depend only on the tags and
    // the packing.
    return swfmake::assembleMovie(10, 100, 100, 24, 1, tags, compress);
}

bool maySound(const QByteArray& file)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return SwfMaySound(buffer);
}

struct SoundCase
{
    const char* what;
    QByteArray file;
    // The expected answer, not to be confused with the free function of the same name, which
    // computes the actual one.
    bool maySound;
};

class SwfSoundScan : public ::testing::TestWithParam<SoundCase>
{
};

TEST_P(SwfSoundScan, answersFromEveryTagThePlayerWouldRead)
{
    EXPECT_EQ(maySound(GetParam().file), GetParam().maySound);
}

INSTANTIATE_TEST_SUITE_P(
    Silent, SwfSoundScan,
    ::testing::Values(
        SoundCase{"shapes and frames", movie(kFrame + kFrame + kEnd), false},
        SoundCase{"packed", movie(kFrame + kEnd, true), false},
        SoundCase{"a sprite of shapes", movie(sprite(kFrame + kEnd) + kFrame + kEnd), false},
        // The player reads a sprite's tags only up to its End, and the
        // movie's only up to the movie's End.
        SoundCase{"code after a sprite's End inside it",
                  movie(sprite(kFrame + kEnd + tag(DoAction, kCall)) + kFrame + kEnd), false},
        SoundCase{"code after the movie's End", movie(kFrame + kEnd + tag(DoAction, kCall)), false},
        SoundCase{"a sprite that ends without its End", movie(sprite(kFrame) + kFrame + kEnd),
                  false},
        SoundCase{"a long tag, then frames", movie(tag(DefineShape3, QByteArray(300, 0)) + kEnd),
                  false},
        SoundCase{"frame actions that only move the timeline",
                  movie(kFrame + tag(DoAction, kTimeline) + kFrame + kEnd), false},
        SoundCase{"timeline actions in a sprite",
                  movie(sprite(tag(DoAction, bytes({0x07, 0})) + kFrame + kEnd) + kFrame + kEnd),
                  false},
        SoundCase{"placed without event handlers",
                  movie(tag(PlaceObject3, bytes({0x06, 0, 1, 0, 1, 0})) + kEnd), false},
        SoundCase{"the shipped kind of character", swfmake::writeMovie([] {
                      swfmake::Movie m;
                      m.width = 160;
                      m.height = 180;
                      m.frameRate = 24;
                      m.frameCount = 12;
                      m.shapes.push_back(
                          {QStringLiteral("bar"), swfmake::rectangle(20, 180, {255, 0, 0, 255})});
                      m.objects.push_back(swfmake::slide(QStringLiteral("bar"), 1, 140, 12));
                      return m;
                  }()),
                  false}),
    caseName<SoundCase>);

// Each kind of sound, and each kind of code that could make, fetch or start
// one, on its own after a silent frame.
INSTANTIATE_TEST_SUITE_P(
    Sounding, SwfSoundScan,
    ::testing::Values(
        SoundCase{"DoAction", movie(kFrame + tag(DoAction, kCall) + kEnd), true},
        SoundCase{
            "a call after timeline actions",
            movie(kFrame + tag(DoAction, kTimeline.left(kTimeline.size() - 1) + kCall) + kEnd),
            true},
        SoundCase{"a fetch (getURL)",
                  movie(kFrame + tag(DoAction, bytes({0x83, 4, 0, 'a', 0, 'b', 0, 0})) + kEnd),
                  true},
        SoundCase{"timeline actions without their end",
                  movie(kFrame + tag(DoAction, bytes({0x07, 0x06})) + kEnd), true},
        SoundCase{"a go-to cut short", movie(kFrame + tag(DoAction, bytes({0x81, 2, 0, 3})) + kEnd),
                  true},
        SoundCase{"empty frame actions", movie(kFrame + tag(DoAction, {}) + kEnd), true},
        SoundCase{"DoInitAction", movie(kFrame + tag(DoInitAction, bytes({2, 0, 0})) + kEnd), true},
        SoundCase{"DoABC", movie(kFrame + tag(DoAbc, bytes({0, 0, 0, 0, 0})) + kEnd), true},
        SoundCase{"DefineSound", movie(tag(DefineSound, QByteArray(10, 0)) + kFrame + kEnd), true},
        SoundCase{"StartSound", movie(tag(StartSound, bytes({3, 0, 0})) + kFrame + kEnd), true},
        SoundCase{"StartSound2", movie(tag(StartSound2, bytes({'a', 0, 0})) + kFrame + kEnd), true},
        SoundCase{"SoundStreamHead", movie(tag(SoundStreamHead, QByteArray(4, 0)) + kEnd), true},
        SoundCase{"SoundStreamHead2", movie(tag(SoundStreamHead2, QByteArray(4, 0)) + kEnd), true},
        SoundCase{"SoundStreamBlock", movie(tag(SoundStreamBlock, QByteArray(4, 0)) + kEnd), true},
        SoundCase{"DefineButton", movie(tag(DefineButton, bytes({4, 0, 0, 0})) + kEnd), true},
        SoundCase{"DefineButton2", movie(tag(DefineButton2, bytes({4, 0, 0, 0, 0, 0})) + kEnd),
                  true},
        SoundCase{"DefineButtonSound", movie(tag(DefineButtonSound, QByteArray(10, 0)) + kEnd),
                  true},
        SoundCase{"ImportAssets", movie(tag(ImportAssets, bytes({'u', 0, 0, 0})) + kEnd), true},
        SoundCase{"ImportAssets2", movie(tag(ImportAssets2, bytes({'u', 0, 1, 0, 0, 0})) + kEnd),
                  true},
        SoundCase{"code in a sprite",
                  movie(sprite(tag(DoAction, kCall) + kFrame + kEnd) + kFrame + kEnd), true},
        SoundCase{"code in a packed movie",
                  movie(kFrame + kFrame + tag(DoAction, kCall) + kEnd, true), true},
        SoundCase{"event handlers on a PlaceObject2",
                  movie(tag(PlaceObject2, bytes({0x86, 1, 0, 1, 0, 0, 0})) + kEnd), true},
        SoundCase{"event handlers on a PlaceObject3",
                  movie(tag(PlaceObject3, bytes({0x86, 0, 1, 0, 1, 0, 0, 0})) + kEnd), true},
        SoundCase{"code after a long tag",
                  movie(tag(DefineShape3, QByteArray(300, 0)) + tag(DoAction, kCall) + kEnd),
                  true}),
    caseName<SoundCase>);

// What cannot be read through may sound: nothing is known of its rest.
INSTANTIATE_TEST_SUITE_P(
    Unread, SwfSoundScan,
    ::testing::Values(
        SoundCase{"no bytes", {}, true},
        SoundCase{"not a movie", QByteArray("GIF89a") + QByteArray(40, 0), true},
        SoundCase{"LZMA-packed", QByteArray("ZWS") + movie(kFrame + kEnd).mid(3), true},
        SoundCase{"cut short before its End", movie(kFrame), true},
        SoundCase{"cut short in its header", movie(kFrame + kEnd).left(10), true},
        SoundCase{"a tag longer than the file", movie(kFrame + longHeader(DefineShape3, 1000)),
                  true},
        SoundCase{"a tag longer than its sprite",
                  movie(tag(DefineSprite, bytes({2, 0, 1, 0}) + longHeader(DefineShape3, 40)) +
                        QByteArray(60, 0) + kEnd),
                  true},
        SoundCase{"a damaged packed body",
                  movie(kFrame + kEnd, true).left(8) + QByteArray("not deflate data at all"), true},
        // Packs into a few kilobytes, unpacks to more than is read through.
        SoundCase{
            "larger than is read through",
            movie(tag(DefineShape3, QByteArray(int(kMaxScannedSwfBytes) + 1, 0)) + kEnd, true),
            true}),
    caseName<SoundCase>);

TEST(SwfMaySoundFile, aFileThatCannotBeOpenedMaySound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This calls the overload-like SwfMaySound that takes a path, where the suites above use
    // swfMaySound on an open device. A failed open has to give the cautious answer, true, as
    // unreadable content does.
    EXPECT_TRUE(SwfMaySound(dir.filePath(QStringLiteral("missing.swf"))));
}

} // namespace
