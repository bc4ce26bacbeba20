// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop keys' sources, against a real X server and real GSettings.
#include "platform/x11/X11DesktopAppearance.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Restores an environment variable when the test ends.
class EnvGuard
{
public:
    EnvGuard(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A private X server on a free display.
class Xvfb
{
public:
    Xvfb()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setChildProcessModifier([fd = fds[1], rd = fds[0]] { ::close(rd); });
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QString::number(fds[1]),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("320x240x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        ::close(fds[1]);
        QByteArray number;
        char c;
        // Xvfb writes the display number once it accepts connections.
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        ::close(fds[0]);
        if (!number.isEmpty())
            m_display = ":" + number;
    }
    ~Xvfb()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const QByteArray& display() const { return m_display; }

private:
    QProcess m_process;
    QByteArray m_display;
};

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(DesktopAppearance, ColourSettingsBecomeRgbTriples)
{
    struct Case
    {
        QString setting;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("#023c88"), QStringLiteral("2 60 136")},
        {QStringLiteral("#FFFFFF"), QStringLiteral("255 255 255")},
        {QStringLiteral("#000000000000"), QStringLiteral("0 0 0")},
        {QStringLiteral("rgb(1,2,3)"), QStringLiteral("rgb(1,2,3)")},
        {QStringLiteral("#zzz"), QStringLiteral("#zzz")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(X11DesktopAppearance::colourText(c.setting), c.text) << c.setting.toStdString();
}

TEST(DesktopAppearance, WithoutADesktopFamilyTheRootPixmapIsTheWallpaper)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hsetroot")).isEmpty())
        GTEST_SKIP() << "hsetroot is not installed";
    Xvfb server;
    if (server.display().isEmpty())
        GTEST_SKIP() << "no Xvfb";
    EnvGuard display("DISPLAY", server.display());
    EnvGuard desktop("XDG_CURRENT_DESKTOP", "openbox");

    X11DesktopAppearance appearance;
    EXPECT_EQ(appearance.wallpaper(), std::nullopt) << "a bare server has no wallpaper";
    EXPECT_EQ(appearance.backgroundColour(), std::nullopt);

    ASSERT_TRUE(
        run(QStringLiteral("hsetroot"), {QStringLiteral("-solid"), QStringLiteral("#102030")}));
    const auto first = appearance.wallpaper();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->startsWith(QLatin1String("0x"))) << first->toStdString();
    EXPECT_EQ(appearance.wallpaper(), first) << "no change, same text";

    ASSERT_TRUE(
        run(QStringLiteral("hsetroot"), {QStringLiteral("-solid"), QStringLiteral("#405060")}));
    const auto second = appearance.wallpaper();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
}

TEST(DesktopAppearance, AGnomeSessionReadsItsBackgroundSettings)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.background", TRUE)
               : nullptr;
    if (!schema)
        GTEST_SKIP() << "the GNOME background schema is not installed";
    g_settings_schema_unref(schema);
    EnvGuard backend("GSETTINGS_BACKEND", "memory");
    EnvGuard desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");

    GSettings* settings = g_settings_new("org.gnome.desktop.background");
    g_settings_set_string(settings, "picture-uri", "file:///tmp/one.png");
    g_settings_set_string(settings, "primary-color", "#112233");

    X11DesktopAppearance appearance;
    EXPECT_EQ(appearance.wallpaper(), QStringLiteral("file:///tmp/one.png"));
    EXPECT_EQ(appearance.backgroundColour(), QStringLiteral("17 34 51"));
    g_settings_set_string(settings, "picture-uri", "file:///tmp/two.png");
    EXPECT_EQ(appearance.wallpaper(), QStringLiteral("file:///tmp/two.png"));
    g_object_unref(settings);
}

TEST(DesktopAppearance, ADesktopWhoseSchemaIsMissingFallsBackWithoutAborting)
{
    // MATE's schema is not installed here; g_settings_new() would abort.
    EnvGuard desktop("XDG_CURRENT_DESKTOP", "MATE");
    EnvGuard display("DISPLAY", ":nonexistent");
    X11DesktopAppearance appearance;
    EXPECT_EQ(appearance.wallpaper(), std::nullopt);
    EXPECT_EQ(appearance.backgroundColour(), std::nullopt);
}

} // namespace
