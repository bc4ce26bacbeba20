// SPDX-License-Identifier: GPL-3.0-or-later
// The application object both programs run on, and the way each shows an
// error: its own main, as only one application object may exist.
#include "shared/ui/ProgramApplication.h"
#include "platform/fake/FakeMessageBox.h"
#include "shared/Errors.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

ProgramApplication* g_app = nullptr;

TEST(ProgramApplication, exceptionFromAHandlerIsShownAndTheLoopCarriesOn)
{
    FakeMessageBox box;
    g_app->setErrorBox(&box);
    int laterEvents = 0;
    QTimer::singleShot(0, g_app, [] { throw EFOpenError(QStringLiteral("/nowhere/Tasks.lit")); });
    QTimer::singleShot(0, g_app, [] { throw std::runtime_error("plain failure"); });
    QTimer::singleShot(10, g_app, [&] { ++laterEvents; });
    QTimer::singleShot(50, g_app, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(g_app->exec(), 0);

    EXPECT_EQ(box.shown, (QStringList{QStringLiteral("Cannot open file /nowhere/Tasks.lit"),
                                      QStringLiteral("plain failure")}));
    EXPECT_EQ(box.captions, (QStringList{QString(), QString()})) << "the plain box";
    EXPECT_EQ(laterEvents, 1);
    g_app->setErrorBox(nullptr);
}

// Both programs live on after their last window closes: lumet in the tray,
// nimbra's modes until their own window says so.
TEST(ProgramApplication, closingTheLastWindowDoesNotEndTheLoop)
{
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Lumet"));
    QWidget window;
    bool ranAfterClose = false;
    QTimer::singleShot(0, g_app, [&] { window.show(); });
    QTimer::singleShot(20, g_app, [&] { window.close(); });
    QTimer::singleShot(200, g_app, [&] {
        ranAfterClose = true;
        QCoreApplication::exit(0);
    });
    EXPECT_EQ(g_app->exec(), 0);
    EXPECT_TRUE(ranAfterClose);
}

struct ReportCase
{
    const char* name;
    ErrorBoxStyle style;
    QString message;
    QString shown;
    QString caption;
    IMessageBox::Icon icon;
};

class ErrorReport : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P(ErrorReport, showsTheMessageInTheProgramsOwnBoxOrOnStderr)
{
    const ReportCase& c = GetParam();
    FakeMessageBox box;
    QWidget owner;
    ReportError(&box, &owner, c.style, c.message);
    ASSERT_EQ(box.shown.size(), 1);
    EXPECT_EQ(box.shown[0], c.shown);
    EXPECT_EQ(box.captions[0], c.caption);
    EXPECT_EQ(box.icons[0], c.icon);
    EXPECT_EQ(box.owners[0], &owner);

    // Without a box the same text goes to stderr.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.append(text); });
    ReportError(nullptr, &owner, c.style, c.message);
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList{c.shown});
}

const QString kNimbra = QStringLiteral("Nimbra");
const auto kNone = IMessageBox::Icon::None;
const auto kError = IMessageBox::Icon::Error;

INSTANTIATE_TEST_SUITE_P(
    Styles, ErrorReport,
    ::testing::Values(
        ReportCase{"PlainAsItIs", {}, "Cannot open file /x", "Cannot open file /x", {}, kNone},
        ReportCase{"CaptionedGetsAFullStop",
                   {kNimbra},
                   "Cannot open file /x",
                   "Cannot open file /x.",
                   kNimbra,
                   kError},
        ReportCase{"CaptionedKeepsItsFullStop", {kNimbra}, "Done.", "Done.", kNimbra, kError},
        ReportCase{"CaptionedEmpty", {kNimbra}, "", ".", kNimbra, kError}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ProgramApplication app(argc, argv, QStringLiteral("Lumet"), ErrorBoxStyle{});
    g_app = &app;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
