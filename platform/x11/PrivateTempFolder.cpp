// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString withSlash(const QString& dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// A folder that another user made, or a link planted in its place, must not
// be used: a file written there could be read or redirected by them. (Root
// given another user's environment would otherwise write into their folder.)
bool isPrivateFolder(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
}

} // namespace

QString PrivateTempFolder::userTempDir()
{
    if (!m_dir.isEmpty())
        return m_dir;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) {
        m_dir = withSlash(runtime);
        return m_dir;
    }
    const QString name = QStringLiteral("lumet-%1").arg(::getuid());
    const QString base = QDir::tempPath() + QLatin1Char('/') + name;
    const QByteArray nativeBase = QFile::encodeName(base);
    if (::mkdir(nativeBase.constData(), 0700) == 0)
        ::chmod(nativeBase.constData(), 0700); // whatever the umask took away
    if (isPrivateFolder(base)) {
        m_dir = withSlash(base);
        return m_dir;
    }
    // Someone else holds that name. A folder of our own that an earlier
    // start made in its stead is taken again.
    const QDir temp(QDir::tempPath());
    for (const QString& entry :
         temp.entryList({name + QStringLiteral("-??????")},
                        QDir::Dirs | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString candidate = temp.filePath(entry);
        if (isPrivateFolder(candidate)) {
            m_dir = withSlash(candidate);
            return m_dir;
        }
    }
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data()) && ::chmod(pattern.constData(), 0700) == 0)
        m_dir = withSlash(QFile::decodeName(pattern));
    return m_dir;
}
