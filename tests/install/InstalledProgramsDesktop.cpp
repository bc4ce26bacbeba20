// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstalledProgramsDesktop.h"

#include "shared/SettingsKeys.h"
#include "support/LumetSettingsFile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

namespace {

bool setWritable(const QString& path, bool writable)
{
    struct stat st
    {
    };
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return true;
    const mode_t write = S_IWUSR | S_IWGRP | S_IWOTH;
    const mode_t mode = writable ? (st.st_mode | S_IWUSR) : (st.st_mode & ~write);
    return ::chmod(name.constData(), mode & 07777) == 0;
}

} // namespace

void InstalledProgramsDesktop::TearDown()
{
    for (const QString& path : m_readOnly)
        setWritable(path, true);
    LumetDesktopFixture::TearDown();
}

void InstalledProgramsDesktop::makeReadOnly(const QString& folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths{folder};
    while (it.hasNext())
        paths.append(it.next());
    for (const QString& path : paths) {
        ASSERT_TRUE(setWritable(path, false)) << path.toStdString();
        m_readOnly.append(path);
    }
}

void InstalledProgramsDesktop::expectLumetShowsItsCharacter(const QString& prefix)
{
    const QString programDir =
        QFileInfo(prefix + QStringLiteral("/lib/lumet")).canonicalFilePath() + QLatin1Char('/');
    m_lumet = m_desktop.startProgram(prefix + QStringLiteral("/bin/lumet"));
    ASSERT_NE(m_lumet, nullptr) << m_desktop.lastError().toStdString();
    const qint64 pid = m_lumet->processId();

    // A start-up error would stand before the stage in a message box.
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        const auto w = stage(pid);
        return (w && w->viewable) || !dialogs(pid).empty() ||
               m_lumet->state() == QProcess::NotRunning;
    })) << "no character, no message";
    ASSERT_TRUE(dialogs(pid).empty()) << "a message box instead of the character";
    const auto shown = stage(pid);
    ASSERT_TRUE(shown.has_value()) << "lumet ended";
    EXPECT_TRUE(waitForMovieDrawn(shown->geometry, kDefaultMovie));

    EXPECT_TRUE(m_desktop.stopProgram(m_lumet)) << "lumet ended on SIGTERM";
    // The first start records the program folder: the link's real target.
    EXPECT_EQ(storedString(SettingsKeys::ApplicationDir), programDir);
}

void InstalledProgramsDesktop::expectNimbraConfigureOpensItsDialog(const QString& prefix)
{
    // As after lumet's first start, so that the dialog has nothing to
    // complain about before it opens.
    const QString programDir =
        QFileInfo(prefix + QStringLiteral("/lib/lumet")).canonicalFilePath() + QLatin1Char('/');
    LumetSettingsFile(m_desktop.configHome() + QStringLiteral("/Orvane/registry.reg"))
        .write(programDir, {});

    const QString program = prefix + QStringLiteral("/bin/nimbra");
    QProcess* nimbra = m_desktop.startProgram(program, {QStringLiteral("/c")});
    ASSERT_NE(nimbra, nullptr) << m_desktop.lastError().toStdString();
    const qint64 pid = nimbra->processId();

    // The caption has a trailing space; a message box would be "Nimbra".
    std::optional<Window> dialog;
    QStringList seen;
    m_desktop.waitUntil([&] {
        for (const Window& w : m_desktop.windowsOf(pid)) {
            if (!w.viewable)
                continue;
            if (!seen.contains(w.name))
                seen.append(w.name);
            if (w.name == QLatin1String("Nimbra "))
                dialog = w;
        }
        return dialog || nimbra->state() == QProcess::NotRunning;
    });
    const auto windows = [&] {
        return "windows seen: \"" + seen.join(QStringLiteral("\", \"")).toStdString() + "\"\n" +
               m_desktop.programLog(nimbra).toStdString();
    };
    ASSERT_TRUE(dialog.has_value()) << "no window titled \"Nimbra \"; " << windows();

    // The dialog itself, not just a window of that name: its play modes.
    QString said;
    const bool read = m_desktop.waitUntil([&] {
        said.clear();
        for (const auto& line : m_desktop.readText(m_desktop.grab(dialog->geometry)))
            said += DesktopSession::normalised(line.text) + QLatin1Char(' ');
        return said.contains(QLatin1String("playmode")) &&
               said.contains(QLatin1String("assignedfile"));
    });
    EXPECT_TRUE(read) << "the dialog shows: " << said.toStdString() << "\n" << windows();
    m_desktop.stopProgram(nimbra);
}
