// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of both programs under a window manager that offers minimise on
// every titled window (openbox): a dialog minimised from its frame comes
// straight back, since nothing else could bring it back, and a fixed-size
// dialog cannot be maximised.
#include "support/DesktopSession.h"
#include "support/LumetDesktopFixture.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using Window = DesktopSession::Window;

enum class Program
{
    Lumet,
    Nimbra,
};

struct DialogCase
{
    const char* name;
    Program program;
    // lumet: the tray menu's item that opens the dialog; nimbra: its mode.
    const char* opener;
    // Settings before the start; empty: none at all (no program folder known).
    QByteArray settings;
    const char* title; // _NET_WM_NAME of the dialog
};

// Tells when a window is unmapped: its events are queued, so an unmap
// followed at once by a new map is seen too.
class UnmapWatch
{
public:
    UnmapWatch(const QString& display, quint32 window)
        : m_xcb(xcb_connect(display.toLatin1().constData(), nullptr)), m_window(window)
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_xcb, m_window, XCB_CW_EVENT_MASK, &mask);
        free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr));
    }
    ~UnmapWatch() { xcb_disconnect(m_xcb); }
    UnmapWatch(const UnmapWatch&) = delete;
    UnmapWatch& operator=(const UnmapWatch&) = delete;

    bool unmapped()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            if ((event->response_type & 0x7f) == XCB_UNMAP_NOTIFY &&
                reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == m_window)
                m_unmapped = true;
            free(event);
        }
        return m_unmapped;
    }

private:
    xcb_connection_t* m_xcb;
    quint32 m_window;
    bool m_unmapped = false;
};

class DialogFrameDesktop : public LumetDesktopFixture,
                           public ::testing::WithParamInterface<DialogCase>
{
protected:
    std::optional<Window> dialogNamed(qint64 pid, const QString& title)
    {
        for (const Window& w : dialogs(pid))
            if (w.name == title)
                return w;
        return std::nullopt;
    }

    QString allowedActions(quint32 id)
    {
        QByteArray out;
        m_desktop.runTool(
            QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")},
            &out);
        return QString::fromUtf8(out);
    }
};

TEST_P(DialogFrameDesktop, minimisedFromItsFrameComesBackAndCannotBeMaximised)
{
    const DialogCase& c = GetParam();
    if (!c.settings.isEmpty())
        writeSettings(c.settings);
    qint64 pid = 0;
    QProcess* nimbra = nullptr;
    if (c.program == Program::Lumet) {
        QProcess* lumet = startLumet();
        ASSERT_TRUE(lumet);
        pid = lumet->processId();
        ASSERT_TRUE(clickMenuItem(pid, QString::fromLatin1(c.opener)));
    } else {
        nimbra = m_desktop.startProgram(programDir() + QStringLiteral("nimbra"),
                                        {QString::fromLatin1(c.opener)});
        ASSERT_TRUE(nimbra) << m_desktop.lastError().toStdString();
        pid = nimbra->processId();
    }
    const QString title = QString::fromUtf8(c.title);
    std::optional<Window> dialog;
    ASSERT_TRUE(m_desktop.waitUntil([&] { return (dialog = dialogNamed(pid, title)).has_value(); }))
        << "no dialog \"" << c.title << "\"";

    QString actions;
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        actions = allowedActions(dialog->id);
        return actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE"));
    })) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE")))
        << actions.toStdString();
    EXPECT_FALSE(actions.contains(QLatin1String("_NET_WM_ACTION_RESIZE"))) << actions.toStdString();

    // What the frame's minimise button does: the window manager iconifies it.
    UnmapWatch watch(m_desktop.display(), dialog->id);
    ASSERT_EQ(m_desktop.runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("windowminimize"), QString::number(dialog->id)}),
              0);
    ASSERT_TRUE(m_desktop.waitUntil([&] { return watch.unmapped(); }))
        << "the window manager never minimised the dialog";
    EXPECT_TRUE(m_desktop.waitUntil([&] { return dialogNamed(pid, title).has_value(); }, 15000))
        << "the minimised dialog stayed minimised";
    if (c.program == Program::Lumet) {
        // The character was not taken down with it.
        const auto shownStage = stage(pid);
        ASSERT_TRUE(shownStage);
        EXPECT_TRUE(shownStage->viewable);
    }
    if (nimbra)
        m_desktop.stopProgram(nimbra);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, DialogFrameDesktop,
    ::testing::Values(DialogCase{"lumetAbout", Program::Lumet, "About ...", {}, "About"},
                      DialogCase{"lumetOptions", Program::Lumet, "Options ...", {}, "Options"},
                      // Settings of another folder: nimbra's message box.
                      DialogCase{"nimbraMessageBox", Program::Nimbra, "/c", {}, "Error"},
                      DialogCase{"nimbraSettings", Program::Nimbra, "/c",
                                 "\"ScreenPlayMode\"=dword:00000001", "Nimbra "}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

} // namespace
