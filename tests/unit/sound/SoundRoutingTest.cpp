// SPDX-License-Identifier: GPL-3.0-or-later
// PlaySoundFile and PlaySoundReference: which sounds go where.
#include "FakeSound.h"
#include "SoundSystem.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Runs a table of sound references through SoundSystem::PlaySoundReference and compares the
// resulting player calls and messages with what each row expects. The fixture puts fake plugins
// behind the loader, loads them and empties the shared call log, so a test sees just the calls its
// own reference causes. The test body then creates the row's file or folder, plays the reference
// and checks the log and the message box. A separate test checks how extensionOf splits paths,
// with no files involved.
const QString kLoadFailed = QStringLiteral("Failed to load 'Sound.dll'.");

struct RouteCase
{
    const char* name;
    const char* createFile; // relative to the temporary folder; nullptr: none
    const char* reference;  // "%d" stands for the temporary folder
    const char* expected;   // "%d" likewise; empty: no sound
    bool soundLibrary = true;
    const char* message = "";
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// output instead of the struct's raw bytes.
void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.name;
}

const RouteCase kRoutes[] = {
    {"empty", nullptr, "", ""},
    {"mp3Upper", "a.MP3", "%d/a.MP3", "in.Play %d/a.MP3"},
    {"mp3Mixed", "b.Mp3", "%d/b.Mp3", "in.Play %d/b.Mp3"},
    {"wavMixed", "c.Wav", "%d/c.Wav", "PlayWave %d/c.Wav"},
    {"utf8Name", "Glöckchen ü.wav", "%d/Glöckchen ü.wav", "PlayWave %d/Glöckchen ü.wav"},
    {"midi", "d.mid", "%d/d.mid", ""},
    {"noExtension", "noext", "%d/noext", ""},
    {"dotInFolderOnly", "x.mp3/song", "%d/x.mp3/song", ""},
    {"lastDotCounts", "e.wav.txt", "%d/e.wav.txt", ""},
    {"missingFile", nullptr, "%d/gone.mp3", ""},
    {"missingWave", nullptr, "%d/gone.wav", ""},
    {"folderNamedMp3", "f.mp3/", "%d/f.mp3", ""},
    {"ring12", nullptr, "_12", "PlayRing 12"},
    {"ringMinusOne", nullptr, "_-1", "PlayRing -1"},
    {"ringZero", nullptr, "_0", "PlayRing 0"},
    {"ringPlusSign", nullptr, "_+3", "PlayRing 3"},
    // Text after "_" that is not a decimal integer: no sound, no message.
    {"underscoreAlone", nullptr, "_", ""},
    {"ringWord", nullptr, "_abc", ""},
    {"ringFraction", nullptr, "_1.5", ""},
    {"ringSpace", nullptr, "_ 3", ""},
    {"ringTrailing", nullptr, "_3 ", ""},
    {"ringHex", nullptr, "_0x10", ""},
    {"ringOverflow", nullptr, "_99999999999", ""},
    // "_" decides by itself: a file whose name starts with it is never a file.
    {"underscoreFile", "_1.wav", "_1.wav", ""},
    // Without the sound library: WAV files and rings report it, MP3 plays on.
    {"noLibraryRing", nullptr, "_2", "", false, "Failed to load 'Sound.dll'."},
    {"noLibraryWave", "g.wav", "%d/g.wav", "", false, "Failed to load 'Sound.dll'."},
    {"noLibraryMp3", "h.mp3", "%d/h.mp3", "in.Play %d/h.mp3", false},
    {"noLibraryMissingFile", nullptr, "%d/gone.wav", "", false},
};

class SoundRoutingTest : public ::testing::TestWithParam<RouteCase>
{
protected:
    void SetUp() override
    {
        // The log outlives a single test, so entries of an earlier one have to go before anything
        // is set up.
        fakesound::log().clear();
        ASSERT_TRUE(dir.isValid());
        fakesound::installPlugins(loader);
        // This must come before loadPlugins(). Rows without the library still need loading to
        // succeed, and "noLibraryMp3" expects no message at all, so the missing library may be
        // reported only when a sound needs it.
        if (GetParam().soundLibrary)
            fakesound::installSoundLibrary(loader);
        ASSERT_TRUE(sound.loadPlugins(0));
        // Drops whatever loading recorded; the test compares the whole log.
        fakesound::log().clear();
    }

    QString expand(const char* text) const
    {
        // The table holds UTF-8 text, so names such as "Glöckchen ü.wav" survive the conversion.
        // With the folder /tmp/x, "in.Play %d/a.MP3" becomes "in.Play /tmp/x/a.MP3".
        return QString::fromUtf8(text).replace(QStringLiteral("%d"), dir.path());
    }

    QTemporaryDir dir;
    FakeLibraryLoader loader;
    FakeMessageBox messages;
    FakeClock clock;
    // Declared last: it is built from the loader, messages and clock above, and is destroyed
    // before them.
    SoundSystem sound{loader, messages, clock};
};

TEST_P(SoundRoutingTest, ReferenceReachesTheRightPlayer)
{
    const RouteCase& c = GetParam();
    if (c.createFile) {
        const QString path = expand("%d/") + QString::fromUtf8(c.createFile);
        // A trailing slash asks for a folder: "f.mp3/" makes a folder that has a sound file's
        // name.
        if (path.endsWith(QLatin1Char('/'))) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            // Makes the parent first, as "x.mp3/song" needs the folder x.mp3. The file stays empty
            // and is closed at the end of this block, before the reference is played.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    sound.PlaySoundReference(expand(c.reference));

    // No sound means an empty list, not a list holding one empty string.
    const QStringList expected = *c.expected ? QStringList{expand(c.expected)} : QStringList();
    EXPECT_EQ(fakesound::log(), expected);
    const QStringList message =
        *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList();
    EXPECT_EQ(messages.shown, message);
}

INSTANTIATE_TEST_SUITE_P(References, SoundRoutingTest, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundSystem, ExtensionIsTakenFromTheFileNamePart)
{
    // The last dot of the file name counts, and the dot belongs to the result: "/m/a.b.wav" gives
    // ".wav", while "/music.d/a" gives nothing because its dot is in the folder. Case is kept.
    const struct
    {
        const char* path;
        const char* extension;
    } cases[] = {
        {"/music/a.MP3", ".MP3"}, {"/music.d/a", ""},    {"/m/a.b.wav", ".wav"},
        {"/m/.mp3", ".mp3"},      {"/m/trailing.", "."}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundSystem::extensionOf(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.extension))
            << c.path;
}

} // namespace
