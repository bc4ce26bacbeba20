// SPDX-License-Identifier: GPL-3.0-or-later
// Following the compositing manager on a real X server: the test itself
// takes and gives up the selection a compositing manager holds.
#include "platform/x11/WaylandSession.h"
#include "platform/x11/X11CompositorWatch.h"
#include "support/DesktopSession.h"

#include <QList>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace {

// A client that claims _NET_WM_CM_S0 as a compositing manager does.
class FakeManager
{
public:
    explicit FakeManager(const QString& display)
        : m_xcb(xcb_connect(display.toLatin1().constData(), nullptr))
    {
    }
    ~FakeManager() { disconnect(); }
    FakeManager(const FakeManager&) = delete;
    FakeManager& operator=(const FakeManager&) = delete;

    bool claim()
    {
        // xcb_connect() reports failure through an error state on the connection it returns, so
        // the pointer alone is not enough. It is null here only after disconnect().
        if (!m_xcb || xcb_connection_has_error(m_xcb))
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data;
        m_window = xcb_generate_id(m_xcb);
        // An input-only window that is never mapped: it shows nothing and serves just as the owner
        // of the selection.
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_xcb, m_window, selection(), XCB_CURRENT_TIME);
        // A round trip: the reply comes only after the server has handled the requests before it,
        // so the selection is already set when claim() returns.
        free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr));
        return true;
    }
    // The three ways a manager goes: it gives the selection up, its window
    // goes, or its connection ends (killed).
    void release() { xcb_set_selection_owner(m_xcb, XCB_NONE, selection(), XCB_CURRENT_TIME); }
    // The server clears a selection when its owner window is destroyed, so no explicit release is
    // needed. The request is only queued until flush().
    void destroyWindow() { xcb_destroy_window(m_xcb, m_window); }
    void disconnect()
    {
        if (m_xcb) {
            xcb_disconnect(m_xcb);
            // Lets the destructor call this again after a test has already ended the connection.
            m_xcb = nullptr;
        }
    }
    // Needed after release() and destroyWindow(), which wait for no reply; without it the request
    // could stay in the client's buffer and the watch would see nothing.
    void flush() { xcb_flush(m_xcb); }

private:
    xcb_atom_t selection()
    {
        // The protocol wants the length without the terminating zero: sizeof gives 14, and 13
        // bytes are sent. The 0 passed to the request creates the atom if it does not exist yet.
        static const char name[] = "_NET_WM_CM_S0";
        auto* reply =
            xcb_intern_atom_reply(m_xcb, xcb_intern_atom(m_xcb, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }

    xcb_connection_t* m_xcb;
    xcb_window_t m_window = 0;
};

class CompositorWatchTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // server.
    void SetUp() override { ASSERT_TRUE(m_server.start()) << m_server.lastError().toStdString(); }

    DesktopSession m_server{DesktopSession::Options{{640, 480}, false, false}};
};

enum class Ending
{
    Release,
    DestroyWindow,
    Disconnect,
};

// Adds a parameter to the plain fixture, so the parameterised and the ordinary tests start the
// server in the same way.
class CompositorWatchEnding : public CompositorWatchTest,
                              public ::testing::WithParamInterface<Ending>
{
};

TEST_P(CompositorWatchEnding, seesTheManagerStartAndStop)
{
    X11CompositorWatch watch(m_server.display().toLatin1());
    ASSERT_TRUE(watch.isWatching());
    EXPECT_FALSE(watch.compositing());
    QList<bool> reports;
    watch.setChanged([&](bool on) { reports.append(on); });

    FakeManager manager(m_server.display());
    ASSERT_TRUE(manager.claim());
    // The news arrives as an X event, so the state is polled for up to ten seconds. The exact list
    // checked afterwards also catches a change reported twice.
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return watch.compositing(); }, 10000));
    EXPECT_EQ(reports, QList<bool>{true});

    switch (GetParam()) {
    case Ending::Release:
        manager.release();
        manager.flush();
        break;
    case Ending::DestroyWindow:
        manager.destroyWindow();
        manager.flush();
        break;
    case Ending::Disconnect:
        // Ending the connection makes the server destroy its window, and with it the ownership; no
        // flush is needed.
        manager.disconnect();
        break;
    }
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return !watch.compositing(); }, 10000));
    EXPECT_EQ(reports, (QList<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(Endings, CompositorWatchEnding,
                         ::testing::Values(Ending::Release, Ending::DestroyWindow,
                                           Ending::Disconnect),
                         [](const auto& info) {
                             switch (info.param) {
                             case Ending::Release:
                                 return std::string("givesTheSelectionUp");
                             case Ending::DestroyWindow:
                                 return std::string("destroysItsWindow");
                             case Ending::Disconnect:
                                 return std::string("isKilled");
                             }
                             return std::string("unknown");
                         });

TEST_F(CompositorWatchTest, managerRunningBeforeTheWatchIsSeenAtOnce)
{
    FakeManager manager(m_server.display());
    ASSERT_TRUE(manager.claim());
    // Built after the claim, so the watch has to ask for the present owner; no later event would
    // tell it. That is why the state is checked without waiting.
    X11CompositorWatch watch(m_server.display().toLatin1());
    EXPECT_TRUE(watch.compositing());
    // A manager replaced by another is no change; only the end of the last
    // one is.
    QList<bool> reports;
    watch.setChanged([&](bool on) { reports.append(on); });
    FakeManager successor(m_server.display());
    // Takes the selection from the first manager, whose later disconnect must not count as an end.
    // When the third one goes, ownership does not fall back to the successor, although that is
    // still connected, so exactly one false is expected.
    ASSERT_TRUE(successor.claim());
    manager.disconnect();
    FakeManager third(m_server.display());
    ASSERT_TRUE(third.claim());
    third.disconnect();
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return !watch.compositing(); }, 10000));
    EXPECT_EQ(reports, QList<bool>{false});
}

TEST(CompositorWatchWithoutDisplay, watchesNothing)
{
    // A display with no server behind it: the watch must still be constructible and report no
    // compositing.
    X11CompositorWatch watch("unix:999");
    EXPECT_FALSE(watch.isWatching());
    EXPECT_FALSE(watch.compositing());
}

struct PlatformCase
{
    const char* name;
    const char* wayland;
    const char* display;
    const char* asked;
    // Empty when the function is to name no platform.
    const char* chosen;
};

class WaylandPlatform : public ::testing::TestWithParam<PlatformCase>
{
};

TEST_P(WaylandPlatform, choosesXcbOnlyInAWaylandSessionWithAnXServer)
{
    const PlatformCase& c = GetParam();
    EXPECT_EQ(QpaPlatformFor(c.wayland, c.display, c.asked), QByteArray(c.chosen));
}

// "xcb" is expected only with both a Wayland and an X display present, and when the request is
// empty or begins with "wayland". So "wayland;xcb" gives "xcb", while "offscreen" is left alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, WaylandPlatform,
    ::testing::Values(PlatformCase{"x11Session", "", ":0", "", ""},
                      PlatformCase{"waylandSession", "wayland-0", ":0", "", "xcb"},
                      PlatformCase{"waylandAskedBySession", "wayland-0", ":0", "wayland", "xcb"},
                      PlatformCase{"waylandListAsked", "wayland-0", ":0", "wayland;xcb", "xcb"},
                      PlatformCase{"waylandWithoutXServer", "wayland-0", "", "", ""},
                      PlatformCase{"offscreenAskedStays", "wayland-0", ":0", "offscreen", ""},
                      PlatformCase{"xcbAskedStays", "wayland-0", ":0", "xcb", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
