// SPDX-License-Identifier: GPL-3.0-or-later
// The preview on a real X server, inside a host window made by the test as a
// display-settings program would make it.
#include "HostWindowDesktop.h"
#include "support/CaseName.h"

namespace {

using PreviewDesktop = HostWindowDesktop;

TEST_F(PreviewDesktop, fillsTheHostFollowsItsSizeAndEndsWithIt)
{
    // The current movie plays though the mode is random and one per run.
    writeMoviesAndSettings(QStringLiteral("B.swf"), "\"ScreenPlayMode\"=dword:00000002\r\n"
                                                    "\"ScreenPlayCount\"=dword:00000001\r\n");
    const quint32 host = makeHost(QSize(152, 112));
    ASSERT_TRUE(m_desktop->waitUntil([&] { return find(host) && find(host)->viewable; }));
    QProcess* nimbra =
        m_desktop->startProgram(m_nimbraPath, {QStringLiteral("/p"), QString::number(host)});
    ASSERT_NE(nimbra, nullptr) << m_desktop->lastError().toStdString();
    m_nimbra = nimbra;

    std::optional<Window> preview;
    ASSERT_TRUE(m_desktop->waitUntil([&] {
        preview = childOf(host);
        return preview && preview->geometry == find(host)->geometry;
    })) << m_desktop->programLog(nimbra).toStdString();
    EXPECT_EQ(preview->pid, nimbra->processId());
    ASSERT_TRUE(m_desktop->waitUntil([&] { return filledWith(find(host)->geometry, green); },
                                     FirstFrameMs, 100));

    resizeHost(host, QSize(320, 240));
    ASSERT_TRUE(m_desktop->waitUntil([&] {
        preview = childOf(host);
        return preview && preview->geometry.size() == QSize(320, 240);
    })) << m_desktop->programLog(nimbra).toStdString();
    EXPECT_EQ(preview->geometry.topLeft(), find(host)->geometry.topLeft());

    ASSERT_TRUE(m_desktop->waitUntil([&] { return filledWith(find(host)->geometry, green); },
                                     FirstFrameMs, 100))
        << "the picture does not fill the resized host";
    const QList<qint64> children = childrenOf(nimbra->processId());

    destroyHost(host);
    ASSERT_TRUE(m_desktop->waitUntil([&] { return ended(nimbra); }, 15000));
    EXPECT_EQ(nimbra->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nimbra->exitCode(), 0);
    for (qint64 child : children)
        EXPECT_TRUE(m_desktop->waitUntil([&] { return processGone(child); }, 10000)) << child;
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
    // What it tells on the standard error before it ends.
    m_desktop->allowWarnings(QStringLiteral("^nimbra: the preview's host window does not exist$"));
    if (argument == QStringLiteral("gone")) {
        const quint32 host = makeHost(QSize(100, 80));
        destroyHost(host);
        ASSERT_TRUE(m_desktop->waitUntil([&] { return !find(host); }));
        argument = QString::number(host);
    }
    QStringList arguments{QStringLiteral("/p")};
    if (!argument.isEmpty())
        arguments << argument;
    QProcess* nimbra = m_desktop->startProgram(m_nimbraPath, arguments);
    ASSERT_NE(nimbra, nullptr) << m_desktop->lastError().toStdString();
    m_nimbra = nimbra;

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
