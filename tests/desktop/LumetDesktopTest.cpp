// SPDX-License-Identifier: GPL-3.0-or-later
// lumet as a user meets it: the real program on a private X desktop with a
// window manager and a tray, driven by real clicks and checked by pixels.
#include "support/DesktopSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A private copy of the program folder: lumet writes its movie list there on
// first start, and tests run side by side, so none may write into the shared
// build folder. The executable itself is copied (its folder is the program
// folder); everything it only reads is linked.
bool makeProgramFolder(const QString& target)
{
    const QDir app(QStringLiteral(LUMET_APP_DIR));
    if (!QDir().mkpath(target))
        return false;
    for (const QFileInfo& entry : app.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        const QString dest = target + QLatin1Char('/') + name;
        if (name == QLatin1String("ScreenSaver.lit"))
            continue; // left by a manual run; each test starts without one
        if (name == QLatin1String("lumet") || name == QLatin1String("Tasks.lit")) {
            if (!QFile::copy(entry.absoluteFilePath(), dest))
                return false;
        } else if (!QFile::link(entry.absoluteFilePath(), dest)) {
            return false;
        }
    }
    return true;
}

class LumetDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop.start()) << m_desktop.lastError().toStdString();
        m_programDir = m_desktop.root() + QStringLiteral("/app");
        ASSERT_TRUE(makeProgramFolder(m_programDir));
    }

    void TearDown() override
    {
        if (HasFailure())
            m_desktop.saveScreenshot(QStringLiteral("failure"));
    }

    QString lumetPath() const { return m_programDir + QStringLiteral("/lumet"); }

    QProcess* startLumet() { return m_desktop.startProgram(lumetPath()); }

    // The tray icon of `pid` once trayer shows it.
    std::optional<DesktopSession::Window> waitForTrayIcon(qint64 pid)
    {
        std::optional<DesktopSession::Window> icon;
        m_desktop.waitUntil([&] {
            const auto icons = m_desktop.trayIconsOf(pid);
            if (icons.empty() || icons.front().geometry.width() < 8)
                return false;
            icon = icons.front();
            return true;
        });
        return icon;
    }

    DesktopSession m_desktop;
    QString m_programDir;
};

TEST_F(LumetDesktop, trayIconAppearsInTheTray)
{
    QProcess* lumet = startLumet();
    ASSERT_EQ(lumet->state(), QProcess::Running);
    const auto icon = waitForTrayIcon(lumet->processId());
    ASSERT_TRUE(icon) << m_desktop.programLog(lumet).toStdString();

    // trayer sits at the bottom right of the screen; the icon is inside it.
    EXPECT_GT(icon->geometry.center().x(), 1024 / 2);
    EXPECT_GT(icon->geometry.center().y(), 768 - 30);

    // The icon is really drawn there, not an empty slot of the tray's colour.
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        const QImage shot = m_desktop.grab(icon->geometry);
        QList<QRgb> colours;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (!colours.contains(shot.pixel(x, y)))
                    colours.append(shot.pixel(x, y));
        return colours.size() > 4;
    }));
}

} // namespace
