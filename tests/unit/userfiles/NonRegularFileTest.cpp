// SPDX-License-Identifier: GPL-3.0-or-later
// Every reader of the user's files, handed a FIFO or a folder where a file
// should be: none waits on it, each treats it as a file that cannot be read,
// and a regular file still reads.
#include "MovieSummary.h"
#include "platform/x11/FileRegistryStorage.h"
#include "platform/x11/RegularFile.h"
#include "platform/x11/XdgAutostart.h"
#include "shared/Errors.h"
#include "shared/SwfSound.h"
#include "shared/Swfinf.h"
#include "shared/TextListFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A movie the program folder ships.
QByteArray shippedMovie()
{
    QFile file(QStringLiteral(LUMET_APP_DIR "/Lumets/default.swf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
const QByteArray kMovie = shippedMovie();

struct Reader
{
    const char* name;
    // Whether `path` was read as a file that can be read.
    std::function<bool(const QString& path)> reads;
    QByteArray regular = kMovie; // what a file it reads holds
};

bool opens(const std::function<void()>& read)
{
    try {
        read();
        return true;
    } catch (const EFOpenError&) {
        return false;
    }
}

const Reader kReaders[] = {
    {"text list", [](const QString& p) { return opens([&] { LoadTextList(p); }); }},
    {"SWF header", [](const QString& p) { return opens([&] { GetSwfInfo(p); }); }},
    {"movie summary", [](const QString& p) { return readMovieSummary(p).has_value(); }},
    {"autostart entry", [](const QString& p) { return XdgAutostart(p).program().has_value(); },
     "[Desktop Entry]\nType=Application\nExec=/bin/true\n"},
    {"settings file", [](const QString& p) { return FileRegistryStorage(p).read().has_value(); }},
    {"regular file check", [](const QString& p) { return isRegularFile(p); }},
};

TEST(NonRegularFile, noReaderWaitsOnAFifoOrAFolderAndARegularFileStillReads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(kMovie.isEmpty());
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        const QString folder = dir.filePath(QStringLiteral("folder"));
        const QString regular = dir.filePath(QStringLiteral("file.swf"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(regular);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reader.regular);
        file.close();

        // Should a reader wait on the FIFO after all, a writer lets it go,
        // so that the case fails instead of hanging.
        std::atomic<bool> done{false};
        std::thread release([&] {
            for (int i = 0; i < 200 && !done; ++i)
                QThread::msleep(50);
            if (!done) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        const bool readFifo = reader.reads(fifo);
        done = true;
        release.join();

        EXPECT_FALSE(readFifo) << "a FIFO";
        EXPECT_FALSE(reader.reads(folder)) << "a folder";
        EXPECT_TRUE(reader.reads(regular)) << "a regular file";
        ASSERT_TRUE(QFile::remove(fifo));
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QFile::remove(regular));
    }
}

} // namespace
