// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/XdgAutostart.h"
#include "shared/Registry.h"
#include "shared/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace {

// How a desktop session reads the entry: GLib's key-file unescaping, then
// shell-style splitting of Exec, then the %% field code.
QString programAsGLibSeesIt(const QString& entryPath)
{
    // GLib serves as a second, independent reader, so an error that install() and program() share
    // would still be noticed.
    GKeyFile* file = g_key_file_new();
    // This text stays in place when any step fails, so the comparison with the expected path fails
    // and shows why.
    QString program = QStringLiteral("<unreadable>");
    if (g_key_file_load_from_file(file, QFile::encodeName(entryPath).constData(), G_KEY_FILE_NONE,
                                  nullptr)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gchar** argv = nullptr;
        // On success there is at least one word, since GLib reports an empty command line as an
        // error; argv[0] can be used without a check.
        if (exec && g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
            // The percent signs come last, after the quoting is gone. A path with "%%u" has to be
            // written as "%%%%u", which this turns back into "%%u".
            program = QString::fromUtf8(argv[0]).replace(QStringLiteral("%%"), QStringLiteral("%"));
            g_strfreev(argv);
        }
        g_free(exec);
    }
    g_key_file_free(file);
    return program;
}

class AutostartTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The "autostart" folder does not exist in a new temporary directory, so install() has to
    // create it.
    QString entryPath() const { return m_dir.filePath(QStringLiteral("autostart/lumet.desktop")); }
    QTemporaryDir m_dir;
};

TEST_P(AutostartTest, AwkwardPathsComeBackExactly)
{
    XdgAutostart autostart(entryPath());
    ASSERT_TRUE(autostart.install(GetParam()));
    EXPECT_TRUE(autostart.exists());
    EXPECT_EQ(autostart.program(), GetParam());
    EXPECT_EQ(programAsGLibSeesIt(entryPath()), GetParam());
}

// Each path targets one layer of the format: quotes, shell expansion, backslashes, field codes,
// control characters, shell operators, non-ASCII letters and outer blanks. Tests are named by
// index because gtest names cannot contain such characters.
INSTANTIATE_TEST_SUITE_P(
    Paths, AutostartTest,
    ::testing::Values(QStringLiteral("/usr/bin/lumet"), QStringLiteral("/opt/My Apps/lumet"),
                      QStringLiteral("/a\"b/it's/lumet"),
                      QStringLiteral("/x/$HOME/`id`/${PATH}/lumet"),
                      QStringLiteral("/back\\slash/\\\\two/lumet"),
                      QStringLiteral("/100%/%f %%u/lumet"),
                      QStringLiteral("/tab\there/new\nline/cr\r/lumet"),
                      QStringLiteral("/;&|<>*?#()~=[]{}!/lumet"),
                      QStringLiteral("/\u00fcn\u00efc\u00f8de/\u65e5\u672c/lumet"),
                      QStringLiteral(" /leading and trailing space ")),
    [](const auto& info) { return "path" + std::to_string(info.index); });

TEST(Autostart, TheRunValueExistsExactlyWhenTheEntryFileExists)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("autostart/lumet.desktop"));
    XdgAutostart autostart(path);
    // The autostart entry is the only backend given, so the run value can come from nowhere but
    // the file.
    TRegistry key(RegistryBackends{nullptr, &autostart, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(key.OpenKey(SettingsKeys::RunKey, false));
    EXPECT_FALSE(key.ValueExists(SettingsKeys::RunValue));

    // Made by hand or by another tool: the value is there.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("autostart"))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The entry has blanks around the equals sign, an argument after the program and a second
    // group with its own Exec. The value read below must be the bare path from the first group.
    file.write("[Desktop Entry]\nType=Application\nName=Lumet\nExec = \"/opt/a b/lumet\" --flag\n"
               "[Desktop Action X]\nExec=/wrong\n");
    file.close();
    EXPECT_TRUE(key.ValueExists(SettingsKeys::RunValue));
    EXPECT_EQ(key.ReadString(SettingsKeys::RunValue), QStringLiteral("/opt/a b/lumet"));

    EXPECT_TRUE(key.DeleteValue(SettingsKeys::RunValue));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(key.ValueExists(SettingsKeys::RunValue));

    key.WriteString(SettingsKeys::RunValue, QStringLiteral("/usr/local/bin/lumet"));
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray entry = file.readAll();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    // The line breaks on both sides make this match a whole line, not part of another one.
    EXPECT_TRUE(entry.contains("\nExec=\"/usr/local/bin/lumet\"\n"));
}

TEST(Autostart, AnEntryThatCannotBeReadGivesNoProgram)
{
    QTemporaryDir dir;
    XdgAutostart missing(dir.filePath(QStringLiteral("none.desktop")));
    EXPECT_FALSE(missing.exists());
    // No file gives nullopt, while a file without a usable program gives an empty string further
    // down; callers can tell the two apart.
    EXPECT_EQ(missing.program(), std::nullopt);
    EXPECT_FALSE(missing.remove());

    const QString path = dir.filePath(QStringLiteral("noexec.desktop"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=\"/unterminated\n");
    file.close();
    XdgAutostart broken(path);
    EXPECT_TRUE(broken.exists());
    EXPECT_EQ(broken.program(), QString());

    // Below a regular file nothing can be written.
    XdgAutostart blocked(path + QStringLiteral("/lumet.desktop"));
    // A regular file stands where a folder is needed, so this fails even for a user whom
    // permissions would not stop.
    EXPECT_FALSE(blocked.install(QStringLiteral("/usr/bin/lumet")));
}

} // namespace
