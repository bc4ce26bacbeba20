// SPDX-License-Identifier: GPL-3.0-or-later
// The user's own files as users meet them: the real lumet on a private X
// desktop, started from several copies of the program and by two users of
// one read-only program folder, checked by what each user's data folder and
// settings hold afterwards and by the character on screen.
#include "shared/SettingsKeys.h"
#include "support/DesktopSession.h"
#include "support/LumetSettingsFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace {

using Window = DesktopSession::Window;

// The folders one user of the machine has.
struct UserFolders
{
    QString home;
    QString config;
    QString data;
    QString runtime;

    QString lumetData() const { return data + QStringLiteral("/Lumet/"); }
    QString registryFile() const { return config + QStringLiteral("/Orvane/registry.reg"); }
};

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every entry under `folder` with its size and a digest of its content: what
// a program that writes nothing there leaves the same.
QStringList snapshot(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString line = info.filePath();
        if (info.isFile() && !info.isSymLink())
            line += QStringLiteral(" ") +
                    QString::fromLatin1(
                        QCryptographicHash::hash(readFile(info.filePath()), QCryptographicHash::Md5)
                            .toHex());
        entries.append(line);
    }
    entries.sort();
    return entries;
}

class DataFolderDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop.start()) << m_desktop.lastError().toStdString();
        m_user = {m_desktop.home(), m_desktop.configHome(), m_desktop.dataHome(),
                  m_desktop.runtimeDir()};
    }

    void TearDown() override
    {
        if (HasFailure()) {
            const QString shot = m_desktop.saveScreenshot(QStringLiteral("failure"));
            std::cerr << "screenshot: " << shot.toStdString() << "\n";
            for (const QProcess* lumet : m_started)
                std::cerr << "lumet's output:\n"
                          << m_desktop.programLog(lumet).toStdString() << "\n";
        }
        // Let the throwaway folders go again.
        for (const QString& folder : m_readOnly)
            ::chmod(QFile::encodeName(folder).constData(), 0755);
    }

    // A program folder of its own: the executable copied (its folder is the
    // program folder), everything else linked to the build.
    QString makeProgramFolder(const QString& name)
    {
        const QString target = m_desktop.root() + QLatin1Char('/') + name + QLatin1Char('/');
        const QDir app(QStringLiteral(LUMET_APP_DIR));
        EXPECT_TRUE(QDir().mkpath(target));
        for (const QFileInfo& entry : app.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QString file = entry.fileName();
            // Left by an older build or a manual run: an installed program
            // has no lists.
            if (file.endsWith(QLatin1String(".lit")))
                continue;
            const QString dest = target + file;
            EXPECT_TRUE(file == QLatin1String("lumet")
                            ? QFile::copy(entry.absoluteFilePath(), dest)
                            : QFile::link(entry.absoluteFilePath(), dest))
                << dest.toStdString();
        }
        return target;
    }

    void makeReadOnly(const QString& folder)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        m_readOnly.append(folder);
    }

    // A second user of the machine: folders of their own under the session.
    UserFolders otherUser()
    {
        const QString base = m_desktop.root() + QStringLiteral("/other");
        UserFolders user{base + QStringLiteral("/home"), base + QStringLiteral("/config"),
                         base + QStringLiteral("/data"), base + QStringLiteral("/runtime")};
        for (const QString& folder : {user.home, user.config, user.data, user.runtime})
            EXPECT_TRUE(QDir().mkpath(folder));
        ::chmod(QFile::encodeName(user.runtime).constData(), 0700);
        return user;
    }

    static QProcessEnvironment environmentOf(const UserFolders& user)
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), user.home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), user.data);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), user.home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.runtime);
        return env;
    }

    // The stage window of `pid`: the one on the desktop layer.
    std::optional<Window> stage(qint64 pid)
    {
        for (const Window& w : m_desktop.windowsOf(pid))
            if (w.windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")))
                return w;
        return std::nullopt;
    }

    // Viewable managed windows of `pid` other than its stage and tray icon:
    // a message box, for one.
    std::vector<Window> boxes(qint64 pid)
    {
        QList<quint32> trayIcons;
        for (const Window& w : m_desktop.trayIconsOf(pid))
            trayIcons.append(w.id);
        std::vector<Window> result;
        for (const Window& w : m_desktop.windowsOf(pid))
            if (w.viewable && !w.overrideRedirect && w.geometry.width() > 1 &&
                !trayIcons.contains(w.id) &&
                !w.windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")))
                result.push_back(w);
        return result;
    }

    // Runs lumet from `programDir` as `user` until its character stands at
    // `stageAt`, then ends it the way the session does. Returns false when
    // the character never showed there.
    bool runUntilShown(const QString& programDir, const UserFolders& user, const QRect& stageAt)
    {
        QProcess* lumet =
            m_desktop.startProgram(programDir + QStringLiteral("lumet"), {}, environmentOf(user));
        m_started.push_back(lumet);
        const qint64 pid = lumet->processId();
        // A start-up error would stand before the stage in a modal box.
        const bool shown = m_desktop.waitUntil([&] {
            const auto w = stage(pid);
            return (w && w->viewable && w->geometry == stageAt) || !boxes(pid).empty();
        });
        const auto w = stage(pid);
        const bool ok = shown && boxes(pid).empty() && w && w->geometry == stageAt;
        if (!ok)
            ADD_FAILURE() << "from " << programDir.toStdString() << ": "
                          << (boxes(pid).empty() ? "no character at the expected place"
                                                 : "a message box");
        EXPECT_TRUE(m_desktop.stopProgram(lumet)) << "lumet ended on SIGTERM";
        return ok;
    }

    std::optional<QString> storedString(const UserFolders& user, const QString& name)
    {
        return LumetSettingsFile(user.registryFile()).storedString(name);
    }

    // The built-in character (160 x 180) at its default corner.
    static QRect defaultStage() { return {1024 - 160 - 50, 50, 160, 180}; }

    DesktopSession m_desktop;
    UserFolders m_user;
    QStringList m_readOnly;
    std::vector<QProcess*> m_started;
};

TEST_F(DataFolderDesktop, anotherCopyOfTheProgramAndBackLosesNoEntryOfTheList)
{
    const QString first = makeProgramFolder(QStringLiteral("build-copy"));
    const QString second = makeProgramFolder(QStringLiteral("installed"));
    const QString list = m_user.lumetData() + QStringLiteral("ScreenSaver.lit");

    ASSERT_TRUE(runUntilShown(first, m_user, defaultStage()));
    const QByteArray built = readFile(list);
    ASSERT_TRUE(built.contains((first + QStringLiteral("ScreenSaver/")).toUtf8()))
        << built.constData();

    // The user edits the list: an own movie first, the program's in another
    // order.
    QList<QByteArray> lines = built.split('\n');
    std::reverse(lines.begin(), lines.end());
    const QByteArray edited = "/home/me/mine.swf\r\n" + lines.join('\n').trimmed() + "\r\n";
    ASSERT_TRUE(writeFile(list, edited));

    ASSERT_TRUE(runUntilShown(second, m_user, defaultStage()));
    EXPECT_EQ(storedString(m_user, SettingsKeys::ApplicationDir), second);
    const QByteArray merged = readFile(list);
    EXPECT_TRUE(merged.startsWith(edited)) << merged.constData();
    EXPECT_TRUE(merged.contains((second + QStringLiteral("ScreenSaver/")).toUtf8()))
        << merged.constData();

    ASSERT_TRUE(runUntilShown(first, m_user, defaultStage()));
    EXPECT_EQ(storedString(m_user, SettingsKeys::ApplicationDir), first);
    EXPECT_EQ(readFile(list), merged);

    // Neither program folder was written to.
    for (const QString& folder : {first, second})
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.lit")}), QStringList())
            << folder.toStdString();
}

TEST_F(DataFolderDesktop, twoUsersOfOneReadOnlyProgramFolderKeepTheirOwnFiles)
{
    const QString program = makeProgramFolder(QStringLiteral("opt-lumet"));
    makeReadOnly(program);
    const QStringList shipped = snapshot(program);
    const UserFolders other = otherUser();

    // Each user's own tasks, which no start may touch.
    const QString tasks = QStringLiteral("Tasks.lit");
    ASSERT_TRUE(writeFile(m_user.lumetData() + tasks, "1,4,Tea,1,,16,0,_1,\r\n"));
    ASSERT_TRUE(writeFile(other.lumetData() + tasks, "1,5,Call,1,,9,30,Ring Ann,\r\n"));
    // The other user keeps a character of their own (the built puff,
    // 120 x 130), and last saw the program's robo in "Order" mode, so their
    // own one comes next; they last ran lumet from elsewhere.
    ASSERT_TRUE(QDir().mkpath(other.lumetData() + QStringLiteral("Lumets")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMET_APP_DIR "/Lumets/puff.swf"),
                            other.lumetData() + QStringLiteral("Lumets/zz-mine.swf")));
    LumetSettingsFile(other.registryFile())
        .write(QStringLiteral("/somewhere/else/"),
               "\"LumetPlayMode\"=dword:00000001\r\n\"LumetFile\"=\"" + program.toUtf8() +
                   "Lumets/robo.swf\"");

    ASSERT_TRUE(runUntilShown(program, m_user, defaultStage()));
    EXPECT_EQ(storedString(m_user, SettingsKeys::ApplicationDir), program);
    EXPECT_EQ(storedString(m_user, SettingsKeys::ScreenSaverFile),
              program + QStringLiteral("ScreenSaver/Bubbles.swf"));
    // The folder that the Lumet page names is there for the user's own
    // characters, empty.
    const QDir characters(m_user.lumetData() + QStringLiteral("Lumets"));
    EXPECT_TRUE(characters.exists());
    EXPECT_TRUE(characters.isEmpty());
    const QString firstList = m_user.lumetData() + QStringLiteral("ScreenSaver.lit");
    ASSERT_TRUE(writeFile(firstList, readFile(firstList) + "/home/ann/own.swf\r\n"));
    const QByteArray firstUsersList = readFile(firstList);

    ASSERT_TRUE(runUntilShown(program, other, QRect(1024 - 120 - 50, 50, 120, 130)));
    EXPECT_EQ(storedString(other, SettingsKeys::ApplicationDir), program);
    EXPECT_EQ(storedString(other, SettingsKeys::LumetFile),
              other.lumetData() + QStringLiteral("Lumets/zz-mine.swf"));
    const QByteArray otherList = readFile(other.lumetData() + QStringLiteral("ScreenSaver.lit"));
    EXPECT_TRUE(otherList.startsWith((program + QStringLiteral("ScreenSaver/")).toUtf8()))
        << otherList.constData();
    EXPECT_FALSE(otherList.contains("/home/ann/own.swf"));

    // Nothing of one user reached the other, nor the program folder.
    EXPECT_EQ(readFile(firstList), firstUsersList);
    EXPECT_EQ(readFile(m_user.lumetData() + tasks), QByteArray("1,4,Tea,1,,16,0,_1,\r\n"));
    EXPECT_EQ(readFile(other.lumetData() + tasks), QByteArray("1,5,Call,1,,9,30,Ring Ann,\r\n"));
    EXPECT_EQ(snapshot(program), shipped);
}

} // namespace
