// SPDX-License-Identifier: GPL-3.0-or-later
// nimbra as a screen-saver host starts it: inside the host's window, ended by
// SIGTERM.
#include "HostWindowDesktop.h"
#include "support/CaseName.h"

#include <QElapsedTimer>

namespace {

// One way a host hands over its window, and whether the run is expected to change the stored
// movie.
struct HackCase
{
    const char* what;
    bool root;        // "-root" with $XSCREENSAVER_WINDOW, else "-window-id"
    bool storesMovie; // "ScreenSaverFile" advanced at the end
};

class HackDesktop : public HostWindowDesktop, public ::testing::WithParamInterface<HackCase>
{
};

// The stored movie is B, so the next in list order is C. Blue at the host's centre therefore
// proves both that a movie is drawn and that the play order moved on from B.
TEST_P(HackDesktop, playsInTheHostWindowAndEndsOnSigterm)
{
    // Order mode after B: C plays, and is stored by the host's real saver.
    writeMoviesAndSettings(QStringLiteral("B.swf"), "\"ScreenPlayMode\"=dword:00000001\r\n"
                                                    "\"ScreenPlayCount\"=dword:00000002\r\n");
    const quint32 host = makeHost(QSize(320, 240));
    // Later lambdas dereference find(host) unchecked; this wait, and keeping the host alive to the
    // end, make that valid.
    ASSERT_TRUE(m_desktop->waitUntil([&] { return find(host) && find(host)->viewable; }));

    QProcessEnvironment env;
    QStringList arguments;
    if (GetParam().root) {
        // The environment variable carries the id in hexadecimal with a 0x prefix, while
        // -window-id below takes the same id in decimal.
        env.insert(QStringLiteral("XSCREENSAVER_WINDOW"),
                   QStringLiteral("0x") + QString::number(host, 16));
        arguments = {QStringLiteral("-root")};
    } else {
        arguments = {QStringLiteral("-window-id"), QString::number(host)};
    }
    m_nimbra = m_desktop->startProgram(m_nimbraPath, arguments, env);
    ASSERT_NE(m_nimbra, nullptr) << m_desktop->lastError().toStdString();

    std::optional<Window> window;
    // A viewable child is not enough: the wait goes on until its geometry equals the host's, 320 x
    // 240, so a child still at another size does not pass.
    ASSERT_TRUE(m_desktop->waitUntil([&] {
        window = childOf(host);
        return window && window->geometry == find(host)->geometry;
    }));
    EXPECT_EQ(window->pid, m_nimbra->processId());
    ASSERT_TRUE(m_desktop->waitUntil([&] { return centreIs(find(host)->geometry, blue); },
                                     FirstFrameMs, 100));
    // No input handling: a key and a click in the window change nothing.
    ASSERT_TRUE(m_desktop->click(find(host)->geometry.center()));
    ASSERT_TRUE(m_desktop->key(QStringLiteral("a")));
    // Expected to time out: the full 1500 ms must pass with the process still running.
    EXPECT_FALSE(m_desktop->waitUntil([&] { return ended(m_nimbra); }, 1500));
    // Read while nimbra runs, because its /proc entry disappears with it. An empty list would make
    // the check after the stop pass without testing anything.
    const QList<qint64> children = childrenOf(m_nimbra->processId());
    ASSERT_FALSE(children.isEmpty());

    QElapsedTimer stopping;
    stopping.start();
    EXPECT_TRUE(m_desktop->stopProgram(m_nimbra, 10000)) << "needed SIGKILL";
    // Stricter than the 10 s allowed to stopProgram, so a slow but successful shutdown still fails
    // here.
    EXPECT_LT(stopping.elapsed(), 5000);
    EXPECT_EQ(m_nimbra->exitCode(), 0);
    // The children may outlive their parent briefly, so each gets its own wait; a zombie counts as
    // gone.
    for (qint64 child : children)
        EXPECT_TRUE(m_desktop->waitUntil([&] { return processGone(child); }, 10000)) << child;
    EXPECT_EQ(settings().storedString(QStringLiteral("ScreenSaverFile")),
              m_movies + (GetParam().storesMovie ? "C.swf" : "B.swf"));
}

INSTANTIATE_TEST_SUITE_P(Hosts, HackDesktop,
                         ::testing::Values(HackCase{"root_in_saver_window", true, true},
                                           HackCase{"window_id", false, false}),
                         caseName<HackCase>);

struct BadWindowCase
{
    const char* what;
    QStringList arguments; // "gone" stands for a window that was destroyed
};

class HackBadWindow : public HostWindowDesktop, public ::testing::WithParamInterface<BadWindowCase>
{
};

TEST_P(HackBadWindow, endsAtOnceWithoutAWindow)
{
    writeMoviesAndSettings(QStringLiteral("B.swf"), "\"ScreenPlayMode\"=dword:00000001\r\n");
    const std::optional<QString> before =
        settings().storedString(QStringLiteral("ScreenSaverFile"));
    QStringList arguments = GetParam().arguments;
    // What it tells on the standard error before it ends.
    m_desktop->allowWarnings(
        QStringLiteral("^nimbra: (no window to play in|the window to play in does not exist)$"));
    if (arguments.contains(QStringLiteral("gone"))) {
        const quint32 host = makeHost(QSize(100, 80));
        destroyHost(host);
        ASSERT_TRUE(m_desktop->waitUntil([&] { return !find(host); }));
        arguments.replace(arguments.indexOf(QStringLiteral("gone")), QString::number(host));
    }
    m_nimbra = m_desktop->startProgram(m_nimbraPath, arguments);
    ASSERT_NE(m_nimbra, nullptr) << m_desktop->lastError().toStdString();

    ASSERT_TRUE(m_desktop->waitUntil([&] { return ended(m_nimbra); }, 30000));
    EXPECT_EQ(m_nimbra->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_nimbra->exitCode(), 0);
    EXPECT_TRUE(m_desktop->windowsOf(m_nimbra->processId()).empty());
    EXPECT_EQ(settings().storedString(QStringLiteral("ScreenSaverFile")), before);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, HackBadWindow,
    ::testing::Values(
        BadWindowCase{"absent", {QStringLiteral("-window-id")}},
        BadWindowCase{"not_a_number", {QStringLiteral("-window-id"), QStringLiteral("saver")}},
        BadWindowCase{"destroyed", {QStringLiteral("-window-id"), QStringLiteral("gone")}}),
    caseName<BadWindowCase>);

} // namespace
