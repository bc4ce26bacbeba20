// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop keys' sources, against a real X server and real GSettings.
#include "platform/x11/X11DesktopAppearance.h"
#include "support/DesktopSession.h"
#include "support/EnvScope.h"
#include "support/EventWait.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace {

// Checks where the wallpaper and background colour texts come from and when a change is announced.
// The source depends on XDG_CURRENT_DESKTOP: the root window of a private X server for openbox,
// GSettings keys for GNOME, and nothing at all when neither can be reached. The environment is
// therefore set before the appearance object is built. Notifications arrive through the event
// loop, so the tests wait or pump events before they look at the counter.
TEST(DesktopAppearance, ColourSettingsBecomeRgbTriples)
{
    struct Case
    {
        QString setting;
        QString text;
    };
    // "#023c88" splits into 02, 3c and 88, which are 2, 60 and 136. The form with twelve digits
    // has four for each channel. Text in any other form, the empty one included, comes back
    // unchanged.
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
    // Without a window manager or tray, hsetroot is the only client started here that sets a root
    // pixmap, and the first reading can expect none.
    DesktopSession server({.screen = {320, 240}, .windowManager = false, .tray = false});
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    // The display name is read only after start() has succeeded, and it must be in the environment
    // before the appearance object is built.
    const EnvScope display("DISPLAY", server.display().toLocal8Bit());
    const EnvScope desktop("XDG_CURRENT_DESKTOP", "openbox");

    X11DesktopAppearance appearance;
    EXPECT_EQ(appearance.wallpaper(), std::nullopt) << "a bare server has no wallpaper";
    EXPECT_EQ(appearance.backgroundColour(), std::nullopt);

    ASSERT_EQ(server.runTool(QStringLiteral("hsetroot"),
                             {QStringLiteral("-solid"), QStringLiteral("#102030")}),
              0);
    const auto first = appearance.wallpaper();
    ASSERT_TRUE(first.has_value());
    // The pixmap id cannot be known beforehand, so the test checks its form, that it stays the
    // same without a change, and that it differs after one.
    EXPECT_TRUE(first->startsWith(QLatin1String("0x"))) << first->toStdString();
    EXPECT_EQ(appearance.wallpaper(), first) << "no change, same text";

    ASSERT_EQ(server.runTool(QStringLiteral("hsetroot"),
                             {QStringLiteral("-solid"), QStringLiteral("#405060")}),
              0);
    const auto second = appearance.wallpaper();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
}

// What a wallpaper setter does to the root window, and whether it is told.
TEST(DesktopAppearance, RootPixmapChangesAreToldWithoutAsking)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hsetroot")).isEmpty())
        GTEST_SKIP() << "hsetroot is not installed";
    DesktopSession server({.screen = {320, 240}, .windowManager = false, .tray = false});
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const EnvScope display("DISPLAY", server.display().toLocal8Bit());
    const EnvScope desktop("XDG_CURRENT_DESKTOP", "openbox");

    X11DesktopAppearance appearance;
    // The counter is only compared with zero, because one tool run may cause several
    // notifications. The reading flag marks the time inside wallpaper(), so the handler can record
    // a call made from there.
    int told = 0;
    bool toldWhileReading = false;
    bool reading = false;
    ASSERT_TRUE(appearance.setChanged([&] {
        ++told;
        toldWhileReading |= reading;
    }));

    struct Case
    {
        const char* name;
        QString tool;
        QStringList args;
        bool tells;
    };
    const QString root = QStringLiteral("-root");
    // The rows run in this order against one root window: the last one needs the property that the
    // earlier ones set. The unrelated LUMET_TEST property shows that not every change of the root
    // window is told.
    const Case cases[] = {
        {"hsetroot sets a colour",
         QStringLiteral("hsetroot"),
         {QStringLiteral("-solid"), QStringLiteral("#102030")},
         true},
        {"hsetroot sets another",
         QStringLiteral("hsetroot"),
         {QStringLiteral("-solid"), QStringLiteral("#405060")},
         true},
        {"another property",
         QStringLiteral("xprop"),
         {root, QStringLiteral("-f"), QStringLiteral("LUMET_TEST"), QStringLiteral("8s"),
          QStringLiteral("-set"), QStringLiteral("LUMET_TEST"), QStringLiteral("x")},
         false},
        {"the pixmap id set by hand",
         QStringLiteral("xprop"),
         {root, QStringLiteral("-f"), QStringLiteral("_XROOTPMAP_ID"), QStringLiteral("32x"),
          QStringLiteral("-set"), QStringLiteral("_XROOTPMAP_ID"), QStringLiteral("0x123")},
         true},
        {"the pixmap id removed",
         QStringLiteral("xprop"),
         {root, QStringLiteral("-remove"), QStringLiteral("_XROOTPMAP_ID")},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the tool runs, since its events may arrive at any moment
        // afterwards.
        told = 0;
        ASSERT_EQ(server.runTool(c.tool, c.args), 0);
        if (c.tells) {
            EXPECT_TRUE(waitFor([&] { return told > 0; }, 20000));
        } else {
            // Silence has no event to wait for, so the test handles events for a fixed half second
            // before it checks.
            pumpEvents(500);
            EXPECT_EQ(told, 0);
        }
        // Reading, as the handler does, keeps the notifications coming:
        // events that arrive with a reply are not lost in xcb's queue.
        reading = true;
        (void)appearance.wallpaper();
        reading = false;
    }
    EXPECT_FALSE(toldWhileReading);

    // Stopped: nothing more.
    EXPECT_FALSE(appearance.setChanged({}));
    // The empty handler returned false above, as nothing is watched any more. The same tool that
    // was told before must now leave the counter at zero.
    told = 0;
    ASSERT_EQ(server.runTool(QStringLiteral("hsetroot"),
                             {QStringLiteral("-solid"), QStringLiteral("#708090")}),
              0);
    pumpEvents(500);
    EXPECT_EQ(told, 0);
}

// hsetroot alternates between two pixmaps: two changes bring the first id
// back. Each notification is a change all the same.
TEST(DesktopAppearance, EveryRootPixmapNotificationIsAChangeEvenWhenTheIdComesBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hsetroot")).isEmpty())
        GTEST_SKIP() << "hsetroot is not installed";
    DesktopSession server({.screen = {320, 240}, .windowManager = false, .tray = false});
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const EnvScope display("DISPLAY", server.display().toLocal8Bit());
    const EnvScope desktop("XDG_CURRENT_DESKTOP", "openbox");
    ASSERT_EQ(server.runTool(QStringLiteral("hsetroot"),
                             {QStringLiteral("-solid"), QStringLiteral("#102030")}),
              0);

    X11DesktopAppearance appearance;
    int told = 0;
    ASSERT_TRUE(appearance.setChanged([&] { ++told; }));
    const auto before = appearance.wallpaper();
    ASSERT_TRUE(before.has_value());
    for (const char* colour : {"#405060", "#102030"})
        ASSERT_EQ(server.runTool(QStringLiteral("hsetroot"),
                                 {QStringLiteral("-solid"), QLatin1String(colour)}),
                  0);
    ASSERT_TRUE(waitFor([&] { return told > 0; }, 20000));
    const auto after = appearance.wallpaper();
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(*after, *before);
    EXPECT_EQ(appearance.wallpaper(), after) << "no change, same text";
}

// Xfce's backdrop lives in xfconf, reached over the session bus; its own
// daemon answers there, started by the bus.
TEST(DesktopAppearance, AnXfceSessionFollowsItsBackdropInXfconf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xfconf-query")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("hsetroot")).isEmpty())
        GTEST_SKIP() << "xfconf or hsetroot is not installed";
    DesktopSession server({.screen = {320, 240}, .windowManager = false, .tray = false});
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const EnvScope display("DISPLAY", server.display().toLocal8Bit());
    const EnvScope bus("DBUS_SESSION_BUS_ADDRESS", server.busAddress().toLocal8Bit());
    const EnvScope desktop("XDG_CURRENT_DESKTOP", "XFCE");
    const QString image = QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/last-image");
    auto set = [&](const QString& property, const QString& value) {
        return server.runTool(QStringLiteral("xfconf-query"),
                              {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                               QStringLiteral("-p"), property, QStringLiteral("-n"),
                               QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"),
                               value});
    };
    ASSERT_EQ(set(image, QStringLiteral("/tmp/one.png")), 0);

    X11DesktopAppearance appearance;
    const auto first = appearance.wallpaper();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->contains(QLatin1String("/tmp/one.png"))) << first->toStdString();
    EXPECT_EQ(appearance.backgroundColour(), std::nullopt);

    int told = 0;
    ASSERT_TRUE(appearance.setChanged([&] { ++told; }));
    struct Case
    {
        const char* name;
        QString property;
        bool tells;
    };
    const Case cases[] = {
        {"the picture", image, true},
        {"another workspace's style",
         QStringLiteral("/backdrop/screen0/monitorscreen/workspace1/image-style"), true},
        {"the desktop icons", QStringLiteral("/desktop-icons/style"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told = 0;
        const auto before = appearance.wallpaper();
        ASSERT_EQ(set(c.property, QStringLiteral("/tmp/%1.png").arg(QLatin1String(c.name).size())),
                  0);
        if (c.tells) {
            EXPECT_TRUE(waitFor([&] { return told > 0; }, 20000));
            EXPECT_NE(appearance.wallpaper(), before);
        } else {
            pumpEvents(500);
            EXPECT_EQ(told, 0);
            EXPECT_EQ(appearance.wallpaper(), before);
        }
    }

    // xfdesktop that starts later sets only the root's pixmap.
    told = 0;
    const auto before = appearance.wallpaper();
    ASSERT_EQ(server.runTool(QStringLiteral("hsetroot"),
                             {QStringLiteral("-solid"), QStringLiteral("#102030")}),
              0);
    EXPECT_TRUE(waitFor([&] { return told > 0; }, 20000));
    EXPECT_NE(appearance.wallpaper(), before);
}

TEST(DesktopAppearance, AGnomeSessionReadsItsBackgroundSettings)
{
    // The schema is looked up first because g_settings_new() aborts the process when it is
    // missing. The default source may itself be null.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.background", TRUE)
               : nullptr;
    if (!schema)
        GTEST_SKIP() << "the GNOME background schema is not installed";
    // Only the existence of the schema mattered, so the reference from the lookup is given back at
    // once.
    g_settings_schema_unref(schema);
    // The memory backend keeps the test away from the user's real desktop settings. It has to be
    // chosen before the first GSettings object is made, because GLib picks its default backend
    // once per process.
    const EnvScope backend("GSETTINGS_BACKEND", "memory");
    // The variable is a list split by colons, and GNOME must be found although it is not the first
    // entry.
    const EnvScope desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");

    GSettings* settings = g_settings_new("org.gnome.desktop.background");
    g_settings_set_string(settings, "picture-uri", "file:///tmp/one.png");
    g_settings_set_string(settings, "primary-color", "#112233");

    X11DesktopAppearance appearance;
    EXPECT_EQ(appearance.wallpaper(), QStringLiteral("file:///tmp/one.png"));
    // The hex pairs 11, 22 and 33 are 17, 34 and 51.
    EXPECT_EQ(appearance.backgroundColour(), QStringLiteral("17 34 51"));
    g_settings_set_string(settings, "picture-uri", "file:///tmp/two.png");
    // The same object sees the new value, so the setting is read on each call and not kept from
    // the first one.
    EXPECT_EQ(appearance.wallpaper(), QStringLiteral("file:///tmp/two.png"));

    // Each of the keys the values come from is told, once the event loop
    // has run.
    int told = 0;
    ASSERT_TRUE(appearance.setChanged([&told] { ++told; }));
    for (const char* key : {"picture-uri", "primary-color"}) {
        SCOPED_TRACE(key);
        told = 0;
        // The key's own name serves as the new value; it only has to differ from the old one, not
        // be a valid address or colour.
        g_settings_set_string(settings, key, key);
        EXPECT_EQ(told, 0) << "never from inside the change";
        EXPECT_TRUE(waitFor([&told] { return told > 0; }, 5000));
    }
    appearance.setChanged({});
    told = 0;
    g_settings_set_string(settings, "picture-uri", "file:///tmp/three.png");
    pumpEvents(200);
    EXPECT_EQ(told, 0);
    g_object_unref(settings);
}

TEST(DesktopAppearance, ADesktopWhoseSchemaIsMissingFallsBackWithoutAborting)
{
    // MATE's schema is not where GLib looks (an empty data folder: the
    // schema source is made once per process, and each case runs alone);
    // g_settings_new() would abort.
    const QTemporaryDir noSchemas;
    ASSERT_TRUE(noSchemas.isValid());
    const EnvScope dataDirs("XDG_DATA_DIRS", noSchemas.path().toLocal8Bit());
    const EnvScope schemaDir("GSETTINGS_SCHEMA_DIR", std::nullopt);
    const EnvScope desktop("XDG_CURRENT_DESKTOP", "MATE");
    const EnvScope display("DISPLAY", ":nonexistent");
    X11DesktopAppearance appearance;
    EXPECT_EQ(appearance.wallpaper(), std::nullopt);
    EXPECT_EQ(appearance.backgroundColour(), std::nullopt);
}

} // namespace
