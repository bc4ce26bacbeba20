// SPDX-License-Identifier: GPL-3.0-or-later
// The preview on a real X server, inside a host window made by the test as a
// display-settings program would make it.
#include "support/CaseName.h"
#include "support/DesktopSession.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <optional>

namespace {

using Window = DesktopSession::Window;

const QString kNimbra = QStringLiteral(LUMET_APP_DIR "/nimbra");

class PreviewDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DesktopSession::Options options;
        options.tray = false;
        // The host's own window manager matters not: the preview is a child
        // window, which no window manager handles.
        options.windowManager = false;
        m_desktop = std::make_unique<DesktopSession>(options);
        ASSERT_TRUE(m_desktop->start()) << m_desktop->lastError().toStdString();
        m_xcb = xcb_connect(m_desktop->display().toLatin1().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_xcb));
    }

    void TearDown() override
    {
        if (HasFailure() && m_desktop)
            std::cerr << "screenshot: "
                      << m_desktop->saveScreenshot(QStringLiteral("failure")).toStdString() << "\n";
        if (m_xcb)
            xcb_disconnect(m_xcb);
    }

    // A plain top-level window of the test's own, shown.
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

    // The preview's window: the viewable child of `host`.
    std::optional<Window> previewIn(quint32 host) const
    {
        for (const Window& w : m_desktop->windows())
            if (w.parent == host && w.viewable)
                return w;
        return std::nullopt;
    }

    bool ended(QProcess* nimbra) const
    {
        return nimbra->state() == QProcess::NotRunning || nimbra->waitForFinished(10);
    }

    std::unique_ptr<DesktopSession> m_desktop;
    xcb_connection_t* m_xcb = nullptr;
};

TEST_F(PreviewDesktop, fillsTheHostFollowsItsSizeAndEndsWithIt)
{
    const quint32 host = makeHost(QSize(152, 112));
    ASSERT_TRUE(m_desktop->waitUntil([&] { return find(host) && find(host)->viewable; }));
    QProcess* nimbra =
        m_desktop->startProgram(kNimbra, {QStringLiteral("/p"), QString::number(host)});
    ASSERT_NE(nimbra, nullptr) << m_desktop->lastError().toStdString();

    std::optional<Window> preview;
    ASSERT_TRUE(m_desktop->waitUntil([&] {
        preview = previewIn(host);
        return preview && preview->geometry == find(host)->geometry;
    })) << m_desktop->programLog(nimbra).toStdString();
    EXPECT_EQ(preview->pid, nimbra->processId());

    resizeHost(host, QSize(320, 240));
    ASSERT_TRUE(m_desktop->waitUntil([&] {
        preview = previewIn(host);
        return preview && preview->geometry.size() == QSize(320, 240);
    })) << m_desktop->programLog(nimbra).toStdString();
    EXPECT_EQ(preview->geometry.topLeft(), find(host)->geometry.topLeft());

    destroyHost(host);
    ASSERT_TRUE(m_desktop->waitUntil([&] { return ended(nimbra); }, 15000));
    EXPECT_EQ(nimbra->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nimbra->exitCode(), 0);
}

struct BadHostCase
{
    const char* what;
    const char* argument; // "": none; "gone": a window that existed and was destroyed
};

class PreviewBadHost : public PreviewDesktop, public ::testing::WithParamInterface<BadHostCase>
{
};

TEST_P(PreviewBadHost, endsAtOnceWithoutAWindow)
{
    QString argument = QString::fromUtf8(GetParam().argument);
    if (argument == QStringLiteral("gone")) {
        const quint32 host = makeHost(QSize(100, 80));
        destroyHost(host);
        ASSERT_TRUE(m_desktop->waitUntil([&] { return !find(host); }));
        argument = QString::number(host);
    }
    QStringList arguments{QStringLiteral("/p")};
    if (!argument.isEmpty())
        arguments << argument;
    QProcess* nimbra = m_desktop->startProgram(kNimbra, arguments);
    ASSERT_NE(nimbra, nullptr) << m_desktop->lastError().toStdString();

    ASSERT_TRUE(m_desktop->waitUntil([&] { return ended(nimbra); }, 30000));
    EXPECT_EQ(nimbra->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nimbra->exitCode(), 0);
    const QString log = m_desktop->programLog(nimbra);
    EXPECT_FALSE(log.contains(QStringLiteral("BadWindow"))) << log.toStdString();
    EXPECT_TRUE(m_desktop->windowsOf(nimbra->processId()).empty());
}

INSTANTIATE_TEST_SUITE_P(Arguments, PreviewBadHost,
                         ::testing::Values(BadHostCase{"missing", ""},
                                           BadHostCase{"not_a_number", "preview"},
                                           BadHostCase{"destroyed_window", "gone"}),
                         caseName<BadHostCase>);

} // namespace
