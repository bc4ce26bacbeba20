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
#include <functional>
#include <iostream>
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

// Minimises `window` through the window manager, as its frame's button does;
// true once it has been unmapped and is shown again.
bool minimiseAndWaitForItBack(DesktopSession& desktop, quint32 window,
                              const std::function<bool()>& shown, std::string* what)
{
    UnmapWatch watch(desktop.display(), window);
    if (desktop.runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("windowminimize"), QString::number(window)}) != 0) {
        *what = "xdotool failed";
        return false;
    }
    if (!desktop.waitUntil([&] { return watch.unmapped(); })) {
        *what = "the window manager never minimised the window";
        return false;
    }
    if (!desktop.waitUntil(shown, 15000)) {
        *what = "the minimised window stayed minimised";
        return false;
    }
    return true;
}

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

    std::string what;
    EXPECT_TRUE(minimiseAndWaitForItBack(
        m_desktop, dialog->id, [&] { return dialogNamed(pid, title).has_value(); }, &what))
        << what;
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

// The task wizard, minimised half-way and restored, goes on from the page
// and the input it had: typed through to "Finish" with the keyboard alone.
TEST(TaskWizardDesktop, minimisedAndRestoredItKeepsItsPageAndInput)
{
    DesktopSession desktop(DesktopSession::Options{.tray = false});
    ASSERT_TRUE(desktop.start()) << desktop.lastError().toStdString();
    QProcess* probe =
        desktop.startProgram(QStringLiteral(LUMET_BINARY_DIR "/tests/desktop/task_wizard_probe"));
    ASSERT_TRUE(probe) << desktop.lastError().toStdString();
    auto wizard = [&]() -> std::optional<Window> {
        for (const Window& w : desktop.windowsOf(probe->processId()))
            if (w.viewable && w.name == QLatin1String("Task"))
                return w;
        return std::nullopt;
    };
    std::optional<Window> shown;
    ASSERT_TRUE(desktop.waitUntil([&] { return (shown = wizard()).has_value(); }));
    desktop.runTool(
        QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(shown->id)});

    // "Turn off computer" is chosen: Enter goes on to the title page, whose
    // box takes the typing.
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    ASSERT_EQ(
        desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("Tea")}),
        0);
    std::string what;
    ASSERT_TRUE(minimiseAndWaitForItBack(
        desktop, shown->id, [&] { return wizard().has_value(); }, &what))
        << what;
    // The keys go to the wizard only once it has the focus back.
    ASSERT_TRUE(desktop.waitUntil([&] {
        QByteArray focused;
        desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}, &focused);
        return focused.trimmed().toUInt() == shown->id;
    })) << "the restored wizard never got the focus";
    // On through the cycle and time pages to the summary, and "Finish".
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    const bool ended = desktop.waitUntil(
        [&] { return probe->state() == QProcess::NotRunning || probe->waitForFinished(10); });
    const QString said = desktop.programLog(probe);
    if (!ended) {
        std::cerr << "screenshot: "
                  << desktop.saveScreenshot(QStringLiteral("failure")).toStdString() << "\n";
        desktop.stopProgram(probe);
    }
    ASSERT_TRUE(ended) << "the wizard never finished: " << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("result 1 line 1,1,Tea,1,,0,0,,")))
        << said.toStdString();
}

} // namespace
