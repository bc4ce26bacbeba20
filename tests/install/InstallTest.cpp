// SPDX-License-Identifier: GPL-3.0-or-later
// `cmake --install` of the build into a temporary prefix, as a user or a
// packager runs it: the files it lays out, the checks the desktop's own tools
// make on them, and the installed programs started from bin/ on a private
// desktop.
#include "InstallLayout.h"
#include "InstalledProgramsDesktop.h"
#include "support/CaseName.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Installs the build into a throwaway prefix and checks the result from outside: file list,
// contents, modes, links, icons, entries and manual pages, then the programs themselves.
// InstalledTree installs in SetUp, so a test gets a tree of its own and may even move it. The
// parameterized fixtures derive from it and run one external tool per case through runTool, whose
// exit code of -1 also covers a tool that cannot start. InstalledDesktop installs below the
// private desktop's root instead, and its tests compare the tree with a snapshot taken before the
// program ran.
std::string listed(const QStringList& paths)
{
    return paths.isEmpty() ? std::string("(none)")
                           : paths.join(QStringLiteral("\n  ")).toStdString();
}

class InstalledTree : public ::testing::Test
{
protected:
    // The temporary folder itself is the prefix, so treeOf(prefix()) sees only what the install
    // put there. A failed install ends the test here, with the tool's output.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString log;
        ASSERT_TRUE(installBuildInto(prefix(), &log)) << log.toStdString();
    }

    QString prefix() const { return m_dir.path(); }
    QString path(const QString& relative) const { return prefix() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
};

TEST_F(InstalledTree, holdsEveryFileAndNothingElse)
{
    // The expected list has two sources: fixed names outside the program folder, and whatever the
    // build's program folder holds. builtProgramFolder() leaves out .lit files, so an installed
    // one is reported as extra.
    QStringList expected = expectedFilesOutsideProgramFolder();
    for (const QString& file : builtProgramFolder().keys())
        expected.append(kProgramFolder + QLatin1Char('/') + file);
    const QStringList installed = treeOf(prefix()).keys();

    QStringList missing;
    for (const QString& file : expected)
        if (!installed.contains(file))
            missing.append(file);
    QStringList extra;
    for (const QString& file : installed)
        if (!expected.contains(file))
            extra.append(file);
    EXPECT_TRUE(missing.isEmpty()) << "missing:\n  " << listed(missing);
    EXPECT_TRUE(extra.isEmpty()) << "not expected:\n  " << listed(extra);
}

TEST_F(InstalledTree, programFolderIsTheBuildsProgramFolder)
{
    const QString installed = path(kProgramFolder);
    // The maps hold a SHA-256 digest for a file, so this compares contents as well as names; modes
    // are not in them, hence the loop below.
    EXPECT_EQ(treeOf(installed), builtProgramFolder());

    // What the build made runnable stays runnable; libraries are only opened.
    QDirIterator it(QStringLiteral(LUMET_APP_DIR), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo built(it.next());
        const QFileInfo copy(
            installed + QLatin1Char('/') +
            QDir(QStringLiteral(LUMET_APP_DIR)).relativeFilePath(built.filePath()));
        if (built.suffix() == QLatin1String("lit"))
            continue;
        // A library that is executable in the build must lose that bit: true && !true expects
        // false, while a program gives true && !false and stays runnable.
        const bool library = built.fileName().endsWith(QLatin1String(".so"));
        EXPECT_EQ(copy.isExecutable(), built.isExecutable() && !library)
            << copy.filePath().toStdString();
    }
}

TEST_F(InstalledTree, linksReachTheProgramsWhereverThePrefixMoves)
{
    for (const InstalledLink& link : kInstalledLinks) {
        const QFileInfo info(path(QLatin1String(link.path)));
        ASSERT_TRUE(info.isSymLink()) << link.path;
        // canonicalFilePath() follows links to the end, so bin/lumet has to come out as
        // lib/lumet/lumet under the prefix.
        EXPECT_EQ(info.canonicalFilePath(),
                  QFileInfo(path(kProgramFolder + QLatin1Char('/') + QLatin1String(link.program)))
                      .canonicalFilePath())
            << link.path;
    }

    // Moved elsewhere (a package root, DESTDIR), the links still lead to the
    // programs beside them.
    QTemporaryDir other;
    const QString moved = other.path() + QStringLiteral("/moved");
    // After the rename nothing is left at the old prefix. A link with an absolute target would now
    // dangle and give an empty canonical path, unlike the program's own; a relative one keeps
    // working.
    ASSERT_TRUE(QDir().rename(prefix(), moved));
    for (const InstalledLink& link : kInstalledLinks)
        EXPECT_EQ(
            QFileInfo(moved + QLatin1Char('/') + QLatin1String(link.path)).canonicalFilePath(),
            QFileInfo(moved + QStringLiteral("/lib/lumet/") + QLatin1String(link.program))
                .canonicalFilePath())
            << link.path;
    // Moved back before `other` goes out of scope and deletes all below it, so that the fixture
    // has its prefix again.
    ASSERT_TRUE(QDir().rename(moved, prefix()));
}

TEST_F(InstalledTree, iconsAreDrawnAtTheSizeTheirFolderNames)
{
    for (const char* name : {"lumet", "nimbra"}) {
        const QString program = QLatin1String(name);
        for (const QString& size : kIconSizes) {
            const QString file =
                path(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size, program));
            const QImage icon(file);
            // A missing or unreadable file loads as a null image, which has no pixel to read
            // below, so the test stops here.
            ASSERT_FALSE(icon.isNull()) << file.toStdString();
            EXPECT_EQ(icon.size(), QSize(size.toInt(), size.toInt())) << file.toStdString();
            // Drawn: the middle of every icon is opaque.
            EXPECT_EQ(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 255)
                << file.toStdString();
        }
    }
}

TEST_F(InstalledTree, binariesSearchNoFolderOfTheBuild)
{
    QDirIterator it(path(kProgramFolder), QDir::Files, QDirIterator::Subdirectories);
    int binaries = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        // The magic number is written as two literals because a hex escape takes in all hex digits
        // that follow, and the E of ELF is one. A file shorter than four bytes compares unequal
        // and is passed over.
        if (!f.open(QIODevice::ReadOnly) || f.read(4) != QByteArray("\x7f"
                                                                    "ELF"))
            continue;
        ++binaries;
        const ToolResult dynamic = runTool(QStringLiteral("readelf"), {QStringLiteral("-d"), file});
        ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err.constData();
        for (const QByteArray& line : dynamic.out.split('\n')) {
            // readelf shows the value in brackets, as in "Library runpath: [$ORIGIN]". With both
            // brackets in the search text, the binary's own folder must be the whole value:
            // "[$ORIGIN:/build/lib]" fails, and so does an absolute folder alone.
            const bool searchPath = line.contains("(RPATH)") || line.contains("(RUNPATH)");
            EXPECT_TRUE(!searchPath || line.contains("[$ORIGIN]"))
                << file.toStdString() << ": " << line.constData();
        }
    }
    // Guards against a loop that found nothing to check: lumet and nimbra alone make two.
    EXPECT_GE(binaries, 2);
}

// Each installed entry points at things that are installed too.
TEST_F(InstalledTree, entriesNameWhatIsInstalled)
{
    struct Entry
    {
        const char* desktopFile;
        const char* exec;
        const char* metainfo;
    };
    const Entry entries[] = {
        {"lumet.desktop", "lumet", "org.orvane.lumet.metainfo.xml"},
        // The menu entry of the screen saver opens its settings dialog.
        {"nimbra.desktop", "nimbra /c", "org.orvane.nimbra.metainfo.xml"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.desktopFile);
        const QMap<QString, QString> entry = desktopEntry(
            path(QStringLiteral("share/applications/") + QLatin1String(e.desktopFile)));
        EXPECT_EQ(entry.value(QStringLiteral("Exec")), QLatin1String(e.exec));
        // "nimbra /c" is cut at the first blank to "nimbra", which is looked up in bin/ and later
        // compared with the metainfo's binary.
        const QString program = entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("bin/") + program)).isExecutable());
        const QString icon = entry.value(QStringLiteral("Icon"));
        EXPECT_TRUE(QFileInfo::exists(
            path(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))))
            << icon.toStdString();
        for (const QString& size : kIconSizes)
            EXPECT_TRUE(QFileInfo::exists(
                path(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size, icon))))
                << icon.toStdString() << " " << size.toStdString();

        QFile metainfo(path(QStringLiteral("share/metainfo/") + QLatin1String(e.metainfo)));
        ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&metainfo);
        QStringList launchables;
        QStringList binaries;
        // readElementText() moves on to the element's end tag and raises an error if another
        // element is nested in it. atEnd() also turns true on an error, so hasError() after the
        // loop tells a broken file from one read to its end.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("launchable"))
                launchables.append(xml.readElementText());
            else if (xml.name() == QLatin1String("binary"))
                binaries.append(xml.readElementText());
        }
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_EQ(launchables, QStringList{QLatin1String(e.desktopFile)});
        EXPECT_EQ(binaries, QStringList{program});
    }
}

// The version a user reads is one: the About boxes', the build's (which the
// package takes), the software centre's latest release and the manual pages'.
TEST_F(InstalledTree, everyPlaceNamesTheVersionTheAboutBoxesShow)
{
    auto versionIn = [](const QByteArray& text, const char* pattern) {
        return QRegularExpression(QLatin1String(pattern))
            .match(QString::fromUtf8(text))
            .captured(1);
    };
    auto readFile = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Both programs show the one About box form.
    const QString version =
        versionIn(readFile(QStringLiteral(LUMET_SOURCE_DIR "/resources/AboutBox.ui")),
                  R"re(<string>Version: ([0-9.]+)</string>)re");
    ASSERT_FALSE(version.isEmpty());
    EXPECT_EQ(QStringLiteral(LUMET_VERSION), version) << "the build's version";
    for (const char* metainfo : {"org.orvane.lumet.metainfo.xml", "org.orvane.nimbra.metainfo.xml"})
        EXPECT_EQ(
            versionIn(readFile(path(QStringLiteral("share/metainfo/") + QLatin1String(metainfo))),
                      R"re(<release version="([^"]*)")re"),
            version)
            << metainfo << "'s latest release";
    for (const char* page : {"lumet.1.gz", "nimbra.1.gz"}) {
        const ToolResult text = runTool(
            QStringLiteral("gzip"),
            {QStringLiteral("-dc"), path(QStringLiteral("share/man/man1/") + QLatin1String(page))});
        ASSERT_EQ(text.exitCode, 0) << page;
        EXPECT_EQ(versionIn(text.out, R"re(\.TH \S+ 1 "[^"]*" "Lumet ([^"]*)")re"), version)
            << page;
    }
}

// The screen-saver host runs the hack's command and offers its options; the
// description must ask for nothing that nimbra does not do.
TEST_F(InstalledTree, hackDescriptionRunsNimbraInTheHostsWindowOnly)
{
    QFile file(path(QStringLiteral("share/xscreensaver/config/nimbra.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("screensaver"));
    EXPECT_EQ(xml.attributes().value(QLatin1String("name")), QLatin1String("nimbra"));
    EXPECT_EQ(xml.attributes().value(QLatin1String("_label")), QLatin1String("Nimbra"));
    QStringList arguments;
    // Gathers the arg attribute at any depth below the root, whatever the element's name, so one
    // more such option makes the list differ from the single "-root".
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.attributes().hasAttribute(QLatin1String("arg")))
            arguments.append(xml.attributes().value(QLatin1String("arg")).toString());
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(arguments, QStringList{QStringLiteral("-root")});

    // The host finds the hack by the description's name in its own folder.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("libexec/xscreensaver/nimbra"))).canonicalFilePath(),
              QFileInfo(path(QStringLiteral("lib/lumet/nimbra"))).canonicalFilePath());
}

struct CheckerCase
{
    const char* what;
    const char* tool;
    QStringList arguments; // the installed file last
    const char* file;      // relative to the prefix
};

// Built on the install fixture, so each case validates a tree installed for it alone.
// WithParamInterface adds just the parameter, since InstalledTree already brings in
// ::testing::Test.
class InstalledFileCheck : public InstalledTree, public ::testing::WithParamInterface<CheckerCase>
{
};

TEST_P(InstalledFileCheck, passes)
{
    const CheckerCase& c = GetParam();
    // The parameter is const, so the file is appended to a copy of its arguments: `appstreamcli
    // validate --no-net`, then the installed metainfo file. A tool that is not there gives -1 and
    // fails the case.
    const ToolResult result =
        runTool(QLatin1String(c.tool), QStringList(c.arguments) << path(QLatin1String(c.file)));
    EXPECT_EQ(result.exitCode, 0) << result.out.constData() << result.err.constData();
    // desktop-file-validate passes entries with warnings; none is wanted.
    if (QLatin1String(c.tool) == QLatin1String("desktop-file-validate")) {
        EXPECT_EQ(result.out + result.err, QByteArray());
    }
}

INSTANTIATE_TEST_SUITE_P(
    InstallTest, InstalledFileCheck,
    ::testing::Values(CheckerCase{"lumet_desktop_entry",
                                  "desktop-file-validate",
                                  {},
                                  "share/applications/lumet.desktop"},
                      CheckerCase{"nimbra_desktop_entry",
                                  "desktop-file-validate",
                                  {},
                                  "share/applications/nimbra.desktop"},
                      CheckerCase{"lumet_metainfo",
                                  "appstreamcli",
                                  {QStringLiteral("validate")},
                                  "share/metainfo/org.orvane.lumet.metainfo.xml"},
                      CheckerCase{"nimbra_metainfo",
                                  "appstreamcli",
                                  {QStringLiteral("validate")},
                                  "share/metainfo/org.orvane.nimbra.metainfo.xml"}),
    caseName<CheckerCase>);

struct ManualCase
{
    const char* what;
    const char* page;
    QStringList contains; // headings and names the rendered page must show
};

class ManualPage : public InstalledTree, public ::testing::WithParamInterface<ManualCase>
{
};

TEST_P(ManualPage, rendersWithoutWarnings)
{
    const ManualCase& c = GetParam();
    // runTool() lays these over the system environment. A fixed width and locale keep line breaks
    // and encoding independent of the caller's settings; the output is read as UTF-8 below.
    QProcessEnvironment env;
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // -l takes the argument as a file, not as a page name to look up, so a manual already on the
    // system is not rendered instead. --warnings sends formatter warnings to standard error, which
    // must stay empty.
    const ToolResult result =
        runTool(QStringLiteral("man"),
                {QStringLiteral("--warnings"), QStringLiteral("-l"),
                 path(QStringLiteral("share/man/man1/") + QLatin1String(c.page))},
                env);
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(result.err, QByteArray());
    const QString text = QString::fromUtf8(result.out);
    // The match is on rendered text, so a wanted phrase has to stay on one line: "/p window" would
    // not be found if the page broke between its words.
    for (const QString& want : c.contains)
        EXPECT_TRUE(text.contains(want)) << want.toStdString() << " not in:\n"
                                         << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    InstallTest, ManualPage,
    ::testing::Values(
        ManualCase{"lumet",
                   "lumet.1.gz",
                   {QStringLiteral("NAME"), QStringLiteral("FILES"), QStringLiteral("ENVIRONMENT"),
                    QStringLiteral("registry.reg"), QStringLiteral("ScreenSaver.lit"),
                    QStringLiteral("autostart/lumet.desktop")}},
        ManualCase{"nimbra",
                   "nimbra.1.gz",
                   {QStringLiteral("MODES"), QStringLiteral("FILES"), QStringLiteral("ENVIRONMENT"),
                    QStringLiteral("/c"), QStringLiteral("/s"), QStringLiteral("/p window"),
                    QStringLiteral("-root"), QStringLiteral("-window-id"),
                    QStringLiteral("XSCREENSAVER_WINDOW"), QStringLiteral("~/.xscreensaver")}}),
    caseName<ManualCase>);

// The installed programs on a desktop, their program folder and everything
// else of the prefix made read-only.
class InstalledDesktop : public InstalledProgramsDesktop
{
protected:
    // The base class goes first because the prefix lies under m_desktop.root(). A failed ASSERT in
    // it only returns from that function, hence the explicit check. The snapshot comes last, once
    // the install is complete and before a test starts a program.
    void SetUp() override
    {
        InstalledProgramsDesktop::SetUp();
        if (HasFatalFailure())
            return;
        m_prefix = m_desktop.root() + QStringLiteral("/usr");
        QString log;
        ASSERT_TRUE(installBuildInto(m_prefix, &log)) << log.toStdString();
        // The paths are remembered by the base class, whose TearDown() makes them writable again.
        makeReadOnly(m_prefix);
        m_shipped = treeOf(m_prefix);
    }

    QString m_prefix;
    QMap<QString, QString> m_shipped;
};

TEST_F(InstalledDesktop, lumetFromBinShowsItsCharacterAndWritesNothingInstalled)
{
    expectLumetShowsItsCharacter(m_prefix);
    // A file added, removed or given other content, or a link led elsewhere, makes the maps
    // differ.
    EXPECT_EQ(treeOf(m_prefix), m_shipped);
}

TEST_F(InstalledDesktop, nimbraConfigureFromBinOpensItsDialogAndWritesNothingInstalled)
{
    expectNimbraConfigureOpensItsDialog(m_prefix);
    EXPECT_EQ(treeOf(m_prefix), m_shipped);
}

} // namespace
