// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package that `cpack -G DEB` makes from the build (the test
// fixture "package_build" makes it once per run): its control data and
// contents, Debian's own package check, and the programs run from the
// unpacked package.
#include "InstallLayout.h"
#include "InstalledProgramsDesktop.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Checks the one .deb in LUMET_PACKAGE_DIR from several sides: control data and file list as
// dpkg-deb reports them, lintian's findings, and the programs run from an unpacked copy.
// packageFile() serves both fixtures and returns an empty string unless exactly one package is
// there, since with two it could not tell which to test; each SetUp turns the empty string into a
// failure. The file list is held against the same expectation as a plain install. The desktop
// tests make the unpacked tree read-only, take a snapshot, run a program and compare.
QString packageFile()
{
    const QStringList debs =
        QDir(QStringLiteral(LUMET_PACKAGE_DIR)).entryList({QStringLiteral("*.deb")}, QDir::Files);
    return debs.size() == 1 ? QStringLiteral(LUMET_PACKAGE_DIR "/") + debs.front() : QString();
}

// The control field `name` of dpkg-deb --info's output.
QString controlField(const QByteArray& info, const QString& name)
{
    // dpkg-deb indents control fields by one blank, and MultilineOption lets ^ and $ match at
    // every line, so " Installed-Size: 123" gives "123". A field that is not there gives an empty
    // string. The name goes into the pattern unescaped.
    const QRegularExpression field(QStringLiteral("^ %1: (.*)$").arg(name),
                                   QRegularExpression::MultilineOption);
    return field.match(QString::fromUtf8(info)).captured(1).trimmed();
}

class DebianPackage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_deb = packageFile();
        ASSERT_FALSE(m_deb.isEmpty()) << "no single package in " LUMET_PACKAGE_DIR;
    }

    QString m_deb;
};

TEST_F(DebianPackage, dependsOnTheLibrariesAndTheProgramsItCalls)
{
    const ToolResult info = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), m_deb});
    ASSERT_EQ(info.exitCode, 0) << info.err.constData();
    EXPECT_EQ(controlField(info.out, QStringLiteral("Package")), QStringLiteral("lumet"));
    EXPECT_EQ(controlField(info.out, QStringLiteral("Version")), QStringLiteral(LUMET_VERSION));
    // The description's quotes come through as they are written.
    EXPECT_TRUE(QString::fromUtf8(info.out).contains(QLatin1String("the hack \"nimbra -root\".")))
        << info.out.constData();
    const QString depends = controlField(info.out, QStringLiteral("Depends"));
    std::cout << "package: " << QFileInfo(m_deb).size() << " bytes, Installed-Size: "
              << controlField(info.out, QStringLiteral("Installed-Size")).toStdString()
              << " KiB\nDepends: " << depends.toStdString() << "\n";

    QStringList names;
    for (const QString& item : depends.split(QLatin1Char(',')))
        names.append(item.trimmed().section(QLatin1Char(' '), 0, 0));
    // Run-time packages that no binary names, and libraries that only the
    // binaries' own needs bring in (computed, not listed by hand).
    for (const char* wanted :
         {"libqt6webenginecore6-bin", "qt6-qpa-plugins", "xdg-utils", "libqt6widgets6",
          "libqt6webenginewidgets6", "libsdl2-2.0-0", "libmpg123-0", "libturbojpeg0", "libc6"})
        EXPECT_TRUE(names.contains(QLatin1String(wanted)))
            << wanted << " not in " << depends.toStdString();
}

TEST_F(DebianPackage, holdsWhatTheInstallHoldsUnderUsr)
{
    const ToolResult contents =
        runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_deb});
    ASSERT_EQ(contents.exitCode, 0) << contents.err.constData();

    QStringList files;
    QStringList wrong;
    for (const QByteArray& raw : contents.out.split('\n')) {
        // "-rwxr-xr-x root/root 123 2026-12-15 12:00 ./usr/bin/x [-> target]"
        const QStringList fields =
            QString::fromUtf8(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Folders are skipped, and so is the empty piece after the last line break, which has no
        // fields.
        if (fields.size() < 6 || fields[0].startsWith(QLatin1Char('d')))
            continue;
        const QString path = fields[5];
        if (!path.startsWith(QLatin1String("./usr/"))) {
            wrong.append(path);
            continue;
        }
        // Drops the six characters of "./usr/", so ./usr/bin/lumet becomes bin/lumet, the form the
        // expected list uses.
        const QString relative = path.mid(6);
        files.append(relative);
        if (fields[1] != QLatin1String("root/root"))
            wrong.append(relative + QStringLiteral(" owned by ") + fields[1]);
        const bool program = relative == QLatin1String("lib/lumet/lumet") ||
                             relative == QLatin1String("lib/lumet/nimbra");
        if (program && fields[0] != QLatin1String("-rwxr-xr-x"))
            wrong.append(relative + QLatin1Char(' ') + fields[0]);
        if (relative.endsWith(QLatin1String(".so")) && fields[0] != QLatin1String("-rw-r--r--"))
            wrong.append(relative + QLatin1Char(' ') + fields[0]);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();

    QStringList expected = expectedFilesOutsideProgramFolder();
    for (const QString& file : builtProgramFolder().keys())
        expected.append(kProgramFolder + QLatin1Char('/') + file);
    // List comparison depends on order, so both are sorted first; a path listed twice also makes
    // them differ.
    expected.sort();
    files.sort();
    EXPECT_EQ(files, expected);
}

TEST_F(DebianPackage, passesDebiansPackageCheckWithoutErrors)
{
    const ToolResult lintian = runTool(QStringLiteral("lintian"),
                                       {QStringLiteral("--tag-display-limit"), QStringLiteral("0"),
                                        QStringLiteral("--allow-root"), m_deb});
    // Only -1 stops the test, for a lintian that did not start, finish in time or exit normally. A
    // positive code is let through because the lines it printed are judged below.
    ASSERT_GE(lintian.exitCode, 0) << lintian.err.constData();
    QStringList errors;
    for (const QByteArray& line : lintian.out.split('\n')) {
        if (line.isEmpty())
            continue;
        std::cout << line.constData() << "\n"; // warnings are listed, errors fail
        if (line.startsWith("E:"))
            errors.append(QString::fromUtf8(line));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// The package unpacked into a temporary root, its /usr read-only.
class UnpackedPackageDesktop : public InstalledProgramsDesktop
{
protected:
    void SetUp() override
    {
        InstalledProgramsDesktop::SetUp();
        // An ASSERT that failed in the base SetUp() only left that function, so this is asked
        // before m_desktop is used.
        if (HasFatalFailure())
            return;
        const QString deb = packageFile();
        ASSERT_FALSE(deb.isEmpty()) << "no single package in " LUMET_PACKAGE_DIR;
        const QString root = m_desktop.root() + QStringLiteral("/package-root");
        // Unpacking with -x runs no maintainer scripts and registers nothing with dpkg, so the
        // package is tried without being installed on the system.
        const ToolResult unpacked =
            runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err.constData();
        m_prefix = root + QStringLiteral("/usr");
        makeReadOnly(m_prefix);
        m_shipped = treeOf(m_prefix);
    }

    QString m_prefix;
    QMap<QString, QString> m_shipped;
};

TEST_F(UnpackedPackageDesktop, lumetShowsItsCharacterAndWritesNothingInstalled)
{
    expectLumetShowsItsCharacter(m_prefix);
    EXPECT_EQ(treeOf(m_prefix), m_shipped);
}

TEST_F(UnpackedPackageDesktop, nimbraConfigureOpensItsDialogAndWritesNothingInstalled)
{
    expectNimbraConfigureOpensItsDialog(m_prefix);
    EXPECT_EQ(treeOf(m_prefix), m_shipped);
}

} // namespace
