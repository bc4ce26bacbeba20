// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString withSlash(const QString& dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// A folder that another user made, or a link planted in its place, must not
// be used: a file written there could be read or redirected by them.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString PrivateTempFolder::userTempDir()
{
    if (!m_dir.isEmpty())
        return m_dir;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        m_dir = withSlash(runtime);
        return m_dir;
    }
    const QString base = QDir::tempPath() + QStringLiteral("/lumet-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(base);
    if ((::mkdir(path.constData(), 0700) == 0 || errno == EEXIST) && isPrivateFolder(path)) {
        m_dir = withSlash(base);
        return m_dir;
    }
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data()))
        m_dir = withSlash(QFile::decodeName(pattern));
    return m_dir;
}
