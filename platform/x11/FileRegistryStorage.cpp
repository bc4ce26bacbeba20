// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileRegistryStorage.h"

#include "RegularFile.h"
#include "XdgConfigHome.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCopyInfix = QStringLiteral(".damaged-");

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Returns whether close succeeded: on some file systems a failed write
    // only shows up here.
    bool reset()
    {
        bool ok = true;
        if (m_fd >= 0)
            ok = ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

int openRetrying(const QByteArray& path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Stops with EFBIG past `limit`: the file may grow while it is read.
std::optional<QByteArray> readAll(int fd, qint64 limit)
{
    QByteArray out;
    char buffer[65536];
    for (;;) {
        if (out.size() > limit) {
            errno = EFBIG;
            return std::nullopt;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            return out;
        out.append(buffer, n);
    }
}

bool syncDirectory(const QString& dir)
{
    Fd fd(openRetrying(nativePath(dir), O_RDONLY | O_DIRECTORY));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

// Writes `bytes` to a new file at `path` (which must not exist) and syncs it.
bool writeNewFile(const QString& path, const QByteArray& bytes)
{
    Fd fd(openRetrying(nativePath(path), O_WRONLY | O_CREAT | O_EXCL, 0600));
    if (!fd.valid())
        return false;
    const bool ok = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    return fd.reset() && ok;
}

// Where a write lands: the file a link at `path` leads to (through every link
// in a chain), as the list files do, so that the user's link stays a link;
// `path` itself when it is no link.
QString writeTarget(const QString& path)
{
    QString target = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        // Relative to the link's own folder; a dangling link leads to where
        // its target would be.
        target = info.symLinkTarget();
    }
    return target; // a loop: the rename below fails on it like on any link loop
}

// A file the user made read-only must not be replaced behind their back,
// not even by root, who may write anything.
bool isReadOnly(const QString& path)
{
    struct stat st;
    if (::stat(nativePath(path).constData(), &st) != 0)
        return false; // no file yet
    return (st.st_mode & S_IWUSR) == 0 || ::access(nativePath(path).constData(), W_OK) != 0;
}

bool keepCopy(const QString& path, const QByteArray& bytes)
{
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    const QString base = path + kCopyInfix + stamp;
    for (int n = 0; n < 100; ++n) {
        const QString candidate = n == 0 ? base : base + QLatin1Char('-') + QString::number(n);
        if (writeNewFile(candidate, bytes))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace

FileRegistryStorage::FileRegistryStorage(const QString& filePath) : m_path(filePath) {}

QString FileRegistryStorage::defaultPath()
{
    return xdgConfigHome() + QStringLiteral("/Orvane/registry.reg");
}

std::optional<QByteArray> FileRegistryStorage::read()
{
    m_readError.clear();
    Fd fd(openRegularFileDescriptor(m_path));
    if (!fd.valid() && errno == ENOENT)
        return QByteArray();
    std::optional<QByteArray> content;
    struct stat st;
    if (fd.valid()) {
        if (::fstat(fd.get(), &st) == 0 && st.st_size > maxBytes)
            errno = EFBIG;
        else
            content = readAll(fd.get(), maxBytes);
    }
    if (!content)
        m_readError =
            QStringLiteral("Cannot open file %1. %2").arg(m_path, regularFileError(errno));
    return content;
}

bool FileRegistryStorage::modify(const Edit& edit)
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;

    Fd lock(openRetrying(nativePath(m_path + QStringLiteral(".lock")), O_RDWR | O_CREAT, 0600));
    if (!lock.valid())
        return false;
    int locked;
    do {
        locked = ::flock(lock.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return false;

    // Re-read under the lock: another writer may have replaced the file since
    // the caller last looked.
    const std::optional<QByteArray> current = read();
    if (!current)
        return false;
    const std::optional<Replacement> replacement = edit(*current);
    if (!replacement)
        return true;
    const QString target = writeTarget(m_path);
    if (isReadOnly(target))
        return false;
    if (replacement->keepCopy && !current->isEmpty() && !keepCopy(m_path, *current))
        return false;

    // Beside the target: a rename cannot cross file systems.
    const QString dir = QFileInfo(target).absolutePath();
    const QString temp = target + QStringLiteral(".tmp");
    const QByteArray nativeTemp = nativePath(temp);
    Fd out(openRetrying(nativeTemp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600));
    if (!out.valid())
        return false;
    // The user may have opened the file up to others on purpose; keep that.
    struct stat old;
    if (::stat(nativePath(target).constData(), &old) == 0)
        ::fchmod(out.get(), old.st_mode & 07777);
    bool ok = writeAll(out.get(), replacement->content) && ::fsync(out.get()) == 0;
    ok = out.reset() && ok;
    ok = ok && ::rename(nativeTemp.constData(), nativePath(target).constData()) == 0;
    if (!ok) {
        ::unlink(nativeTemp.constData());
        return false;
    }
    // The rename itself must reach the disk before the lock is released, or a
    // power cut could bring back the old file after a later writer's change.
    syncDirectory(dir);
    return true;
}

QByteArray FileRegistryStorage::newestKeptCopy()
{
    const QFileInfo info(m_path);
    const QString prefix = info.fileName() + kCopyInfix;
    QDir dir(info.absolutePath());
    // The time stamps sort in the order they were made.
    const QStringList copies =
        dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Name);
    if (copies.isEmpty())
        return QByteArray();
    QFile file;
    if (!openRegularFile(file, dir.filePath(copies.last())))
        return QByteArray();
    return file.readAll();
}
