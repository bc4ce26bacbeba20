// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/DataFolder.h"
#include "shared/TextListFile.h"
#include "support/DesktopSession.h"
#include "support/LumetSettingsFile.h"
#include "tools/swfmake/Movie.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <iostream>
#include <optional>

// nimbra inside a window of another program (a display-settings preview
// area, a screen-saver host's window), which the test makes itself on a
// private X server, with movies of one colour each in the user's list.
class HostWindowDesktop : public ::testing::Test
{
protected:
    using Window = DesktopSession::Window;

    static constexpr int FirstFrameMs = 90000; // the web engine's start, under load

    void SetUp() override
    {
        DesktopSession::Options options;
        options.tray = false;
        // No window manager: the host's own would not touch a child window,
        // and without one the host is shown the moment it is mapped.
        options.windowManager = false;
        m_desktop = std::make_unique<DesktopSession>(options);
        ASSERT_TRUE(m_desktop->start()) << m_desktop->lastError().toStdString();
        m_xcb = xcb_connect(m_desktop->display().toLatin1().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_xcb));
        m_movies = m_desktop->root() + QStringLiteral("/movies/");
        ASSERT_TRUE(QDir().mkpath(m_movies));
    }

    void TearDown() override
    {
        if (HasFailure() && m_desktop) {
            std::cerr << "screenshot: "
                      << m_desktop->saveScreenshot(QStringLiteral("failure")).toStdString() << "\n";
            if (m_nimbra)
                std::cerr << "nimbra: " << m_desktop->programLog(m_nimbra).toStdString() << "\n";
        }
        if (m_xcb)
            xcb_disconnect(m_xcb);
    }

    // A, B and C, each of one colour, listed in that order; "ScreenSaverFile"
    // is `current` and `values` follow it.
    void writeMoviesAndSettings(const QString& current, const QByteArray& values)
    {
        writeMovie("A.swf", red);
        writeMovie("B.swf", green);
        writeMovie("C.swf", blue);
        const DataFolder data(m_desktop->dataHome() + QStringLiteral("/Lumet"));
        ASSERT_TRUE(data.make());
        SaveTextList(data.movieListFile(),
                     {m_movies + "A.swf", m_movies + "B.swf", m_movies + "C.swf"});
        settings().write(QStringLiteral(LUMET_APP_DIR "/"), "\"ScreenSaverFile\"=\"" +
                                                                (m_movies + current).toUtf8() +
                                                                "\"\r\n" + values);
    }

    void writeMovie(const char* name, QColor colour)
    {
        swfmake::Movie m;
        m.version = 8;
        m.width = 160;
        m.height = 120;
        m.frameRate = 24;
        m.frameCount = 10;
        m.background =
            swfmake::Rgba{quint8(colour.red()), quint8(colour.green()), quint8(colour.blue()), 255};
        QFile file(m_movies + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(swfmake::writeMovie(m));
    }

    LumetSettingsFile settings() const
    {
        return LumetSettingsFile(m_desktop->configHome() + QStringLiteral("/Orvane/registry.reg"));
    }

    // A plain top-level window of the test's own at (100, 100), shown.
    quint32 makeHost(const QSize& size)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data;
        const xcb_window_t id = xcb_generate_id(m_xcb);
        const quint32 background = screen->white_pixel;
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, id, screen->root, 100, 100,
                          static_cast<uint16_t>(size.width()), static_cast<uint16_t>(size.height()),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                          &background);
        xcb_map_window(m_xcb, id);
        xcb_flush(m_xcb);
        return id;
    }

    void resizeHost(quint32 id, const QSize& size)
    {
        const quint32 values[2] = {static_cast<quint32>(size.width()),
                                   static_cast<quint32>(size.height())};
        xcb_configure_window(m_xcb, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(m_xcb);
    }

    void destroyHost(quint32 id)
    {
        xcb_destroy_window(m_xcb, id);
        xcb_flush(m_xcb);
    }

    std::optional<Window> find(quint32 id) const
    {
        for (const Window& w : m_desktop->windows())
            if (w.id == id)
                return w;
        return std::nullopt;
    }

    // nimbra's window: the viewable child of `host`.
    std::optional<Window> childOf(quint32 host) const
    {
        for (const Window& w : m_desktop->windows())
            if (w.parent == host && w.viewable)
                return w;
        return std::nullopt;
    }

    static bool near(QColor got, QColor want)
    {
        return qAbs(got.red() - want.red()) < 12 && qAbs(got.green() - want.green()) < 12 &&
               qAbs(got.blue() - want.blue()) < 12;
    }

    bool centreIs(const QRect& area, QColor want) const
    {
        return near(m_desktop->grab(QRect(area.center(), QSize(1, 1))).pixelColor(0, 0), want);
    }

    // The centre and the four corners (2 px in) of `area` are `want`: the
    // picture fills the whole area, not just its middle.
    bool filledWith(const QRect& area, QColor want) const
    {
        const QImage shot = m_desktop->grab(area);
        if (shot.size() != area.size())
            return false;
        const int right = shot.width() - 3;
        const int bottom = shot.height() - 3;
        for (const QPoint p : {QPoint(shot.width() / 2, shot.height() / 2), QPoint(2, 2),
                               QPoint(right, 2), QPoint(2, bottom), QPoint(right, bottom)})
            if (!near(shot.pixelColor(p), want))
                return false;
        return true;
    }

    static bool ended(QProcess* p)
    {
        return p->state() == QProcess::NotRunning || p->waitForFinished(10);
    }

    // The processes `pid` has started (the web engine's).
    static QList<qint64> childrenOf(qint64 pid)
    {
        QList<qint64> children;
        QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& id : file.readAll().split(' '))
                if (!id.trimmed().isEmpty())
                    children << id.trimmed().toLongLong();
        return children;
    }

    static bool processGone(qint64 pid)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return true;
        return status.readAll().contains("State:\tZ"); // ended, not yet reaped
    }

    const QString m_nimbraPath = QStringLiteral(LUMET_APP_DIR "/nimbra");
    const QColor red{200, 30, 30};
    const QColor green{30, 160, 30};
    const QColor blue{30, 30, 200};
    std::unique_ptr<DesktopSession> m_desktop;
    xcb_connection_t* m_xcb = nullptr;
    QString m_movies;
    QProcess* m_nimbra = nullptr;
};
