// SPDX-License-Identifier: GPL-3.0-or-later
// What keeps the user's files safe and working when the place they live in
// is odd: the temporary folder, the backdrop written into it, the settings
// file and the autostart entry; and the desktop picture of the dark style.
#include "lumet/stage/BackdropJpeg.h"
#include "platform/x11/FileRegistryStorage.h"
#include "platform/x11/PrivateTempFolder.h"
#include "platform/x11/X11DesktopAppearance.h"
#include "platform/x11/XdgAutostart.h"
#include "shared/Errors.h"
#include "shared/Registry.h"
#include "shared/SettingsKeys.h"
#include "support/CaseName.h"
#include "support/EnvScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace SettingsKeys;

constexpr uid_t kOtherUser = 65534;

QByteArray readFile(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
}

unsigned modeOf(const QString& file)
{
    struct stat st;
    return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QImage picture()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

// A settings file holding lumet's key with ScreenPlayMode 1.
QByteArray settings()
{
    return "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
           "\"ScreenPlayMode\"=dword:00000001\r\n\r\n";
}

class UserFileSafety;

struct SafetyCase
{
    const char* what;
    void (*run)(UserFileSafety& t);
};

void PrintTo(const SafetyCase& c, std::ostream* os)
{
    *os << c.what;
}

// A throwaway folder that stands in for the system's temporary folder too.
class UserFileSafety : public ::testing::TestWithParam<SafetyCase>
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("tmp"))));
        m_tmp =
            std::make_unique<EnvScope>("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
        m_runtime = std::make_unique<EnvScope>("XDG_RUNTIME_DIR", std::nullopt);
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // The private folder a user without a usable runtime folder gets.
    QString fallbackTempDir() const
    {
        return path(QStringLiteral("tmp/lumet-%1/").arg(::getuid()));
    }

    void useRuntimeDir(const QString& folder)
    {
        m_runtime.reset(); // puts back what was there first
        m_runtime = std::make_unique<EnvScope>("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }

    static void writeFile(const QString& file, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        out.write(bytes);
    }
    static void makeFolder(const QString& folder, mode_t mode, uid_t owner = ::getuid())
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), owner, ::getgid()), 0);
    }
    // A file of the user running the test that a planted link points at.
    QString victim()
    {
        const QString file = path(QStringLiteral("victim"));
        writeFile(file, "precious");
        return file;
    }

    // The runtime folder `folder` is passed over: the backdrop goes to the
    // user's own private folder, and a link planted in the runtime folder
    // leads nowhere.
    void expectRuntimeFolderPassedOver(const QString& folder)
    {
        const QString target = victim();
        if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink()) {
            ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/_bg.tmp")));
        }
        useRuntimeDir(folder);
        PrivateTempFolder temp;
        const QString dir = temp.userTempDir();
        EXPECT_EQ(dir, fallbackTempDir());
        EXPECT_EQ(modeOf(dir), 0700u);
        SaveBackdropJpeg(picture(), dir + QStringLiteral("_bg.tmp"));
        EXPECT_EQ(readFile(target), QByteArray("precious"));
    }

    // An entry the desktop disabled with `line` counts as absent; writing the
    // value writes an enabled entry.
    void expectDisabledEntryAbsentThenEnabled(const QByteArray& line)
    {
        const QString entry = path(QStringLiteral("config/autostart/lumet.desktop"));
        writeFile(entry,
                  "[Desktop Entry]\nType=Application\nName=Lumet\nExec=/old/lumet\n" + line + "\n");
        XdgAutostart autostart(entry);
        TRegistry key(RegistryBackends{nullptr, &autostart, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        ASSERT_TRUE(key.OpenKey(RunKey, false));
        EXPECT_FALSE(key.ValueExists(RunValue));
        EXPECT_EQ(key.ReadString(RunValue), QString());

        key.WriteString(RunValue, QStringLiteral("/opt/lumet/lumet"));
        EXPECT_TRUE(key.ValueExists(RunValue));
        EXPECT_EQ(key.ReadString(RunValue), QStringLiteral("/opt/lumet/lumet"));
        EXPECT_FALSE(readFile(entry).contains(line));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<EnvScope> m_tmp;
    std::unique_ptr<EnvScope> m_runtime;
};

TEST_P(UserFileSafety, holds)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UserFileSafety,
    ::testing::Values(
        SafetyCase{"privateRuntimeFolderIsUsed",
                   [](UserFileSafety& t) {
                       const QString runtime = t.path(QStringLiteral("run/me"));
                       t.makeFolder(runtime, 0700);
                       t.useRuntimeDir(runtime);
                       EXPECT_EQ(PrivateTempFolder().userTempDir(), runtime + QLatin1Char('/'));
                   }},
        // Root started with another user's environment: the planted link
        // must not make the backdrop writer replace root's file.
        SafetyCase{"runtimeFolderOfAnotherUser",
                   [](UserFileSafety& t) {
                       if (::geteuid() != 0)
                           GTEST_SKIP() << "giving a folder to another user needs root";
                       const QString runtime = t.path(QStringLiteral("run/user/1000"));
                       t.makeFolder(runtime, 0700, kOtherUser);
                       t.expectRuntimeFolderPassedOver(runtime);
                   }},
        SafetyCase{"runtimeFolderOpenToOthers",
                   [](UserFileSafety& t) {
                       const QString runtime = t.path(QStringLiteral("run/open"));
                       t.makeFolder(runtime, 0777);
                       t.expectRuntimeFolderPassedOver(runtime);
                   }},
        SafetyCase{"runtimeFolderIsALink",
                   [](UserFileSafety& t) {
                       t.makeFolder(t.path(QStringLiteral("run/real")), 0700);
                       const QString link = t.path(QStringLiteral("run/link"));
                       ASSERT_TRUE(QFile::link(t.path(QStringLiteral("run/real")), link));
                       t.expectRuntimeFolderPassedOver(link);
                   }},
        SafetyCase{"backdropReplacesALinkAtItsName",
                   [](UserFileSafety& t) {
                       const QString target = t.victim();
                       const QString backdrop = t.path(QStringLiteral("own/_bg.tmp"));
                       t.makeFolder(t.path(QStringLiteral("own")), 0700);
                       ASSERT_TRUE(QFile::link(target, backdrop));
                       SaveBackdropJpeg(picture(), backdrop);
                       EXPECT_EQ(readFile(target), QByteArray("precious"));
                       EXPECT_FALSE(QFileInfo(backdrop).isSymLink());
                       EXPECT_EQ(QImage(backdrop, "JPEG").size(), QSize(8, 8));
                       EXPECT_EQ(
                           QDir(t.path(QStringLiteral("own")))
                               .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                           QStringList{QStringLiteral("_bg.tmp")});
                   }},
        // Someone holds the private folder's name: every start takes the
        // same folder of its own instead of leaving a new one behind.
        SafetyCase{"takenTempNameIsReusedNotMultiplied",
                   [](UserFileSafety& t) {
                       t.writeFile(t.fallbackTempDir().chopped(1), "squatter");
                       const QString first = PrivateTempFolder().userTempDir();
                       const QString second = PrivateTempFolder().userTempDir();
                       EXPECT_FALSE(first.isEmpty());
                       EXPECT_EQ(second, first);
                       EXPECT_EQ(modeOf(first), 0700u);
                       EXPECT_EQ(QDir(t.path(QStringLiteral("tmp")))
                                     .entryList({QStringLiteral("lumet-*")}, QDir::AllEntries)
                                     .size(),
                                 2);
                   }},
        // The user keeps the settings elsewhere and links to them; a write
        // goes to the file the link leads to, and the link stays.
        SafetyCase{"settingsFileIsALink",
                   [](UserFileSafety& t) {
                       const QString real = t.path(QStringLiteral("dotfiles/registry.reg"));
                       const QString file = t.path(QStringLiteral("config/Orvane/registry.reg"));
                       t.writeFile(real, settings());
                       ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
                       ASSERT_TRUE(
                           QFile::link(QStringLiteral("../../dotfiles/registry.reg"), file));
                       FileRegistryStorage storage(file);
                       TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
                       key.SetRootKey(RootKey::LocalMachine);
                       ASSERT_TRUE(key.OpenKey(LumetKey, true));
                       key.WriteInteger(ScreenPlayMode, 2);
                       EXPECT_TRUE(QFileInfo(file).isSymLink());
                       EXPECT_TRUE(readFile(real).contains("\"ScreenPlayMode\"=dword:00000002"));
                       EXPECT_FALSE(QFileInfo::exists(real + QStringLiteral(".tmp")));
                   }},
        // Read-only on purpose: a write is refused with the registry error
        // naming the value, even for root, and the file stays as it was.
        SafetyCase{"settingsFileReadOnly",
                   [](UserFileSafety& t) {
                       const QString file = t.path(QStringLiteral("config/Orvane/registry.reg"));
                       t.writeFile(file, settings());
                       ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
                       FileRegistryStorage storage(file);
                       TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
                       key.SetRootKey(RootKey::LocalMachine);
                       ASSERT_TRUE(key.OpenKey(LumetKey, true));
                       try {
                           key.WriteInteger(ScreenPlayMode, 2);
                           ADD_FAILURE() << "no error";
                       } catch (const ERegistryException& e) {
                           EXPECT_TRUE(e.message().contains(QLatin1String("'ScreenPlayMode'")))
                               << e.message().toStdString();
                       }
                       EXPECT_EQ(readFile(file), settings());
                       EXPECT_EQ(modeOf(file), 0444u);
                       EXPECT_EQ(key.ReadInteger(ScreenPlayMode), 1);
                   }},
        SafetyCase{
            "autostartHiddenByTheDesktop",
            [](UserFileSafety& t) { t.expectDisabledEntryAbsentThenEnabled("Hidden=true"); }},
        SafetyCase{"autostartDisabledInGnome",
                   [](UserFileSafety& t) {
                       t.expectDisabledEntryAbsentThenEnabled("X-GNOME-Autostart-enabled=false");
                   }}),
    caseName<SafetyCase>);

// Under GNOME the desktop shows "picture-uri-dark" while its dark style is
// on: that is the picture the backdrop watch follows.
TEST(DarkStyleWallpaper, followsThePictureOfTheCurrentColourScheme)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    for (const auto& [schemaId, key] :
         {std::pair("org.gnome.desktop.background", "picture-uri-dark"),
          std::pair("org.gnome.desktop.interface", "color-scheme")}) {
        GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
        const bool usable = schema && g_settings_schema_has_key(schema, key);
        if (schema)
            g_settings_schema_unref(schema);
        if (!usable)
            GTEST_SKIP() << schemaId << " without a dark style is not installed";
    }
    const EnvScope backend("GSETTINGS_BACKEND", QByteArray("memory"));
    const EnvScope desktop("XDG_CURRENT_DESKTOP", QByteArray("GNOME"));

    GSettings* background = g_settings_new("org.gnome.desktop.background");
    GSettings* interface = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_string(background, "picture-uri", "file:///light.png");
    g_settings_set_string(background, "picture-uri-dark", "file:///dark.png");

    X11DesktopAppearance appearance;
    struct Step
    {
        const char* scheme;
        const char* picture;
    };
    for (const Step& step :
         {Step{"default", "file:///light.png"}, Step{"prefer-dark", "file:///dark.png"},
          Step{"prefer-light", "file:///light.png"}}) {
        g_settings_set_string(interface, "color-scheme", step.scheme);
        EXPECT_EQ(appearance.wallpaper(), QString::fromLatin1(step.picture)) << step.scheme;
    }
    // A new dark picture while the dark style is on is a change to follow.
    g_settings_set_string(interface, "color-scheme", "prefer-dark");
    g_settings_set_string(background, "picture-uri-dark", "file:///darker.png");
    EXPECT_EQ(appearance.wallpaper(), QStringLiteral("file:///darker.png"));
    g_object_unref(interface);
    g_object_unref(background);
}

} // namespace
