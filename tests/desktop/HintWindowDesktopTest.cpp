// SPDX-License-Identifier: GPL-3.0-or-later
// The reminder window on a real desktop: its text by lines, moved by dragging
// its picture, closed by its link.
#include "support/DesktopSession.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using Window = DesktopSession::Window;

class HintWindowDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DesktopSession::Options options;
        options.tray = false;
        m_desktop = std::make_unique<DesktopSession>(options);
        ASSERT_TRUE(m_desktop->start()) << m_desktop->lastError().toStdString();
        m_probe = m_desktop->startProgram(
            QStringLiteral(LUMET_BINARY_DIR "/tests/desktop/hint_window_probe"),
            {QStringLiteral("Stand up\\r\\nand stretch")});
        ASSERT_TRUE(m_desktop->waitUntil([&] { return shown().has_value(); }))
            << m_desktop->programLog(m_probe).toStdString();
    }

    void TearDown() override
    {
        if (HasFailure() && m_desktop)
            std::cerr << "screenshot: "
                      << m_desktop->saveScreenshot(QStringLiteral("failure")).toStdString() << "\n";
    }

    std::optional<Window> shown() const
    {
        for (const Window& w : m_desktop->windowsOf(m_probe->processId()))
            if (w.viewable && w.geometry.size() == QSize(260, 180))
                return w;
        return std::nullopt;
    }

    // The place of `window` in the window manager's stacking order, bottom
    // first; -1 when it is not managed.
    int stackIndex(quint32 window) const
    {
        const std::vector<quint32> order = m_desktop->stacking();
        const auto at = std::find(order.begin(), order.end(), window);
        return at == order.end() ? -1 : static_cast<int>(at - order.begin());
    }

    bool ended() const
    {
        return m_probe->state() == QProcess::NotRunning ||
               m_probe->waitForFinished(10) /* reaps it */;
    }

    std::unique_ptr<DesktopSession> m_desktop;
    QProcess* m_probe = nullptr;
};

TEST_F(HintWindowDesktop, showsTheLinesCentredAndTheLinkClosesIt)
{
    const Window window = *shown();
    // Desktop-centre placement on the 1024 x 768 screen.
    EXPECT_NEAR(window.geometry.center().x(), 512, 2);
    EXPECT_NEAR(window.geometry.center().y(), 384, 2);

    // Two lines of text inside the text area, one below the other.
    const QRect textArea(window.geometry.topLeft() + QPoint(22, 24), QSize(217, 121));
    std::vector<DesktopSession::TextLine> lines;
    ASSERT_TRUE(m_desktop->waitUntil([&] {
        lines = m_desktop->readText(m_desktop->grab(textArea));
        return lines.size() >= 2;
    }));
    EXPECT_EQ(DesktopSession::normalised(lines[0].text), QStringLiteral("standup"));
    EXPECT_EQ(DesktopSession::normalised(lines[1].text), QStringLiteral("andstretch"));
    EXPECT_GT(lines[1].box.top(), lines[0].box.bottom());

    EXPECT_FALSE(ended());
    ASSERT_TRUE(m_desktop->click(window.geometry.topLeft() + QPoint(208 + 13, 150 + 6)));
    ASSERT_TRUE(m_desktop->waitUntil([&] { return ended(); }));
    EXPECT_EQ(m_probe->exitCode(), 0);
    EXPECT_TRUE(m_desktop->programLog(m_probe).contains(QStringLiteral("closed")));
}

// A program started by a task of the same minute maps its window after the
// reminder, over it: the reminder comes back on top once that window is up,
// and is still a normal window, which the user can put something above
// later.
TEST_F(HintWindowDesktop, comesBackOverAProgramWindowThatAppearsAfterItThenStaysNormal)
{
    const Window hint = *shown();
    const QString title = QStringLiteral("a program of the same minute");
    QProcess* program = m_desktop->startProgram(
        QStringLiteral("xmessage"), {QStringLiteral("-title"), title, QStringLiteral("-geometry"),
                                     QStringLiteral("500x400+262+184"), title});
    ASSERT_TRUE(program);
    // xmessage names no process on its window: found by its title.
    std::optional<Window> other;
    ASSERT_TRUE(m_desktop->waitUntil([&] {
        for (const Window& w : m_desktop->windows())
            if (w.viewable && w.name == title && stackIndex(w.id) >= 0)
                other = w;
        return other.has_value();
    })) << m_desktop->programLog(program).toStdString();

    EXPECT_TRUE(m_desktop->waitUntil([&] { return stackIndex(hint.id) > stackIndex(other->id); }))
        << "the reminder stays under the program's window";
    EXPECT_FALSE(shown()->netWmState.contains(QStringLiteral("_NET_WM_STATE_ABOVE")));

    // Not on top for good: a while later the program's window can be
    // brought over it and stays there (for eight of the reminder's looks).
    int aboveSince = 0;
    EXPECT_TRUE(m_desktop->waitUntil(
        [&] {
            if (stackIndex(other->id) > stackIndex(hint.id))
                return ++aboveSince >= 4;
            aboveSince = 0;
            m_desktop->runTool(QStringLiteral("xdotool"),
                               {QStringLiteral("windowactivate"), QString::number(other->id)});
            return false;
        },
        60000, 500))
        << "the reminder keeps itself on top";
    EXPECT_FALSE(ended());
}

struct DragCase
{
    const char* what;
    int button;
    QPoint grip; // from the window's corner
    bool moves;
};

void PrintTo(const DragCase& c, std::ostream* os)
{
    *os << c.what;
}

class HintWindowDrag : public HintWindowDesktop, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(HintWindowDrag, picturePressMovesTheWindow)
{
    const Window before = *shown();
    const QString button = QString::number(GetParam().button);
    const QPoint from = before.geometry.topLeft() + GetParam().grip;
    ASSERT_TRUE(m_desktop->moveMouse(from));
    ASSERT_EQ(m_desktop->runTool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), button}),
              0);
    // In steps, as a hand moves; the window manager follows the pointer.
    for (int step = 1; step <= 10; ++step)
        ASSERT_TRUE(m_desktop->moveMouse(from + QPoint(15 * step, 8 * step)));
    ASSERT_EQ(m_desktop->runTool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), button}),
              0);

    const QPoint expected = before.geometry.topLeft() + QPoint(150, 80);
    if (GetParam().moves) {
        // The window manager takes the pointer over a moment after the press;
        // on a busy machine a step or two of the hand's move comes before
        // that and is not followed. Missing the move, or jumping away, is
        // far more.
        EXPECT_TRUE(m_desktop->waitUntil([&] {
            const auto now = shown();
            return now && (now->geometry.topLeft() - expected).manhattanLength() <= 50;
        })) << "stays at "
            << shown()->geometry.x() << "," << shown()->geometry.y();
    } else {
        // Give a wrongly started move the time to show.
        m_desktop->waitUntil([] { return false; }, 1000);
        EXPECT_EQ(shown()->geometry.topLeft(), before.geometry.topLeft());
    }
    EXPECT_FALSE(ended());
}

INSTANTIATE_TEST_SUITE_P(
    Grips, HintWindowDrag,
    ::testing::Values(DragCase{"leftButtonOnTheFrame", 1, QPoint(8, 60), true},
                      DragCase{"rightButtonOnTheFrame", 3, QPoint(130, 8), true},
                      DragCase{"leftButtonOnTheText", 1, QPoint(100, 60), false}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
