// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>

// What an installed tree (a prefix, or the root of the unpacked package)
// holds, relative to the prefix, besides the program folder.

inline const QString kProgramFolder = QStringLiteral("lib/lumet");

inline const QStringList kIconSizes = {
    QStringLiteral("16"), QStringLiteral("22"), QStringLiteral("24"),  QStringLiteral("32"),
    QStringLiteral("48"), QStringLiteral("64"), QStringLiteral("128"), QStringLiteral("256")};

// Links and the programs they must reach inside the program folder.
struct InstalledLink
{
    const char* path;
    const char* program;
};
inline const InstalledLink kInstalledLinks[] = {
    {"bin/lumet", "lumet"},
    {"bin/nimbra", "nimbra"},
    {"libexec/xscreensaver/nimbra", "nimbra"},
};

inline QStringList expectedFilesOutsideProgramFolder()
{
    QStringList files = {
        QStringLiteral("bin/lumet"),
        QStringLiteral("bin/nimbra"),
        QStringLiteral("libexec/xscreensaver/nimbra"),
        QStringLiteral("share/xscreensaver/config/nimbra.xml"),
        QStringLiteral("share/applications/lumet.desktop"),
        QStringLiteral("share/applications/nimbra.desktop"),
        QStringLiteral("share/metainfo/org.orvane.lumet.metainfo.xml"),
        QStringLiteral("share/metainfo/org.orvane.nimbra.metainfo.xml"),
        QStringLiteral("share/man/man1/lumet.1.gz"),
        QStringLiteral("share/man/man1/nimbra.1.gz"),
        QStringLiteral("share/doc/lumet/copyright"),
        QStringLiteral("share/doc/lumet/changelog.gz"),
    };
    for (const char* name : {"lumet", "nimbra"}) {
        const QString program = QLatin1String(name);
        files.append(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(program));
        for (const QString& size : kIconSizes)
            files.append(
                QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size, program));
    }
    return files;
}

// Every file and link under `folder` (folders themselves left out), by path
// relative to it, with a digest of its content, or "-> target" for a link.
inline QMap<QString, QString> treeOf(const QString& folder)
{
    QMap<QString, QString> tree;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink())
            continue;
        QString value;
        if (info.isSymLink()) {
            value = QStringLiteral("-> ") + QFile::symLinkTarget(info.filePath());
        } else {
            QFile file(info.filePath());
            QCryptographicHash hash(QCryptographicHash::Sha256);
            if (file.open(QIODevice::ReadOnly))
                hash.addData(&file);
            value = QString::fromLatin1(hash.result().toHex());
        }
        tree.insert(base.relativeFilePath(info.filePath()), value);
    }
    return tree;
}

// The build's program folder as an install must reproduce it: the movie lists
// that a manual run of an older build may have left there are each user's
// own, never the program's.
inline QMap<QString, QString> builtProgramFolder()
{
    QMap<QString, QString> tree = treeOf(QStringLiteral(LUMET_APP_DIR));
    for (auto it = tree.begin(); it != tree.end();)
        it = it.key().endsWith(QLatin1String(".lit")) ? tree.erase(it) : std::next(it);
    return tree;
}

struct ToolResult
{
    int exitCode = -1; // -1: did not start or did not finish in time
    QByteArray out;
    QByteArray err;
};

inline ToolResult runTool(const QString& program, const QStringList& args,
                          const QProcessEnvironment& extra = {}, int timeoutMs = 300000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.start(program, args);
    ToolResult result;
    if (!process.waitForStarted(30000)) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = "timed out";
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

// `cmake --install` of the build into `prefix`; false with the tool's output
// in `log` when it failed.
inline bool installBuildInto(const QString& prefix, QString* log)
{
    const ToolResult result =
        runTool(QStringLiteral(LUMET_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(LUMET_BINARY_DIR),
                 QStringLiteral("--prefix"), prefix});
    if (log)
        *log = QString::fromUtf8(result.out + result.err);
    return result.exitCode == 0;
}

// The lines of a desktop entry's main group, by key.
inline QMap<QString, QString> desktopEntry(const QString& path)
{
    QMap<QString, QString> entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entry;
    bool inMain = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inMain && eq > 0)
            entry.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entry;
}
