// SPDX-License-Identifier: GPL-3.0-or-later
// The check on lumet's and nimbra's standard error: the known harmless
// warnings pass, anything else fails the test, a test may allow its own.
#include "support/LoggedProcess.h"
#include "support/EventWait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// What the web engine prints at start on a machine without a GPU, as a test
// desktop's lumet wrote it, with two warnings of the kind the check is for.
const QString kStartUp = QStringLiteral(
    "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled\n"
    "qt.webenginecontext: \n"
    "\n"
    "GL Type: disabled\n"
    "Surface Type: DefaultRenderableType\n"
    "Init Parameters:\n"
    "  *  application-name Lumet \n"
    "  *  disable-gpu  \n"
    "Sandboxing disabled by user.\n"
    "[5679:5679:0100/000000.147522:ERROR:broker_posix.cc(43)] Invalid node channel message\n"
    "QWidget::setMinimumSize: (TMainForm) Negative sizes (-1,-1) are not possible\n"
    "QObject::connect: No such signal QTimer::fired()\n");

TEST(ProgramWarnings, onlyWhatIsNeitherKnownNorAllowedIsLeft)
{
    EXPECT_EQ(
        unexpectedWarnings(kStartUp, {}),
        (QStringList{
            QStringLiteral(
                "QWidget::setMinimumSize: (TMainForm) Negative sizes (-1,-1) are not possible"),
            QStringLiteral("QObject::connect: No such signal QTimer::fired()")}));
    EXPECT_EQ(unexpectedWarnings(kStartUp, {QRegularExpression(QStringLiteral("^QWidget::"))}),
              QStringList{QStringLiteral("QObject::connect: No such signal QTimer::fired()")});
    // A known line inside another message is no excuse for it.
    EXPECT_EQ(
        unexpectedWarnings(QStringLiteral("warning: Sandboxing disabled by user. and more"), {})
            .size(),
        1);
}

class ProgramWarningsOfAProgram : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A stand-in called `name` that writes `line` on its standard error and
    // `out` on its standard output, run to its end.
    QProcess* run(const QString& name, const QByteArray& line, const QByteArray& out = {})
    {
        const QString path = m_dir.filePath(name);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho '" + out + "'\necho '" + line + "' >&2\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QString error;
        QProcess* p = startLoggedProgram(path, {}, QProcessEnvironment::systemEnvironment(),
                                         m_dir.filePath(name + QStringLiteral(".log")), &error);
        EXPECT_TRUE(p) << error.toStdString();
        if (p) {
            p->waitForFinished(30000);
            m_processes.emplace_back(p);
        }
        return p;
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(ProgramWarningsOfAProgram, failsTheTestForOurProgramsAlone)
{
    QProcess* lumet =
        run(QStringLiteral("lumet"), "QPainter::begin: Paint device returned engine == 0");
    QProcess* other = run(QStringLiteral("xfdesktop"), "xfdesktop: something odd");
    ASSERT_TRUE(lumet && other);
    EXPECT_NONFATAL_FAILURE(expectNoUnexpectedWarnings({lumet}, {}), "QPainter::begin");
    expectNoUnexpectedWarnings({other}, {});
    expectNoUnexpectedWarnings({lumet}, {QRegularExpression(QStringLiteral("^QPainter::begin"))});
}

TEST_F(ProgramWarningsOfAProgram, outputIsNotJudgedAndStaysInTheLog)
{
    QProcess* nimbra = run(QStringLiteral("nimbra"), "Sandboxing disabled by user.", "painted");
    ASSERT_TRUE(nimbra);
    expectNoUnexpectedWarnings({nimbra}, {});
    EXPECT_EQ(loggedErrors(nimbra).trimmed(), QStringLiteral("Sandboxing disabled by user."));
    const QString log = loggedOutput(nimbra);
    EXPECT_TRUE(log.contains(QStringLiteral("painted"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Sandboxing"))) << log.toStdString();
}

} // namespace
