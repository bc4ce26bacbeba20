// SPDX-License-Identifier: GPL-3.0-or-later
// Loading by name: the program folder first, then the standard search path.
#include "platform/x11/DlLibraryLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kAppDir = QStringLiteral(LUMET_APP_DIR);

TEST(DlLibraryLoader, ProgramFolderComesBeforeTheSearchPath)
{
    // A "libsodium.so.23" in the program folder that is really the output
    // plug-in: what loads must be that one, not the system's crypto library.
    QTemporaryDir programDir;
    ASSERT_TRUE(QFile::copy(QDir(kAppDir).filePath(QStringLiteral("out_wave.so")),
                            programDir.filePath(QStringLiteral("libsodium.so.23"))));
    DlLibraryLoader loader(programDir.path());

    LibraryHandle library = loader.load(QStringLiteral("libsodium.so.23"));
    ASSERT_NE(library, nullptr);
    EXPECT_NE(loader.resolve(library, "winampGetOutModule"), nullptr);
    EXPECT_EQ(loader.resolve(library, "sodium_init"), nullptr);
    loader.unload(library);
}

TEST(DlLibraryLoader, FallsBackToTheSearchPathAndFailsCleanly)
{
    QTemporaryDir programDir;
    DlLibraryLoader loader(programDir.path());

    LibraryHandle system = loader.load(QStringLiteral("libm.so.6"));
    ASSERT_NE(system, nullptr);
    EXPECT_NE(loader.resolve(system, "cos"), nullptr);
    EXPECT_EQ(loader.resolve(system, "PlayDing"), nullptr);
    loader.unload(system);

    EXPECT_EQ(loader.load(QStringLiteral("libNoSuchSound.so")), nullptr);
    EXPECT_EQ(loader.load(QString()), nullptr);
    EXPECT_EQ(loader.resolve(nullptr, "PlayDing"), nullptr);
    loader.unload(nullptr);
}

} // namespace
