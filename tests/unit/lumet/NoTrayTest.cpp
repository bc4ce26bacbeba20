// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop without a tray (GNOME without its extension): the stage is the
// only way to the menu, so it is never left hidden with nothing to click.
#include "support/EventWait.h"
#include "support/MainFormFixture.h"

#include <QApplication>

namespace {

const QString kNoTray = QStringLiteral(
    "No notification area was found. Right-click the character to open Lumet's menu.");

class NoTrayTest : public MainFormFixture
{
protected:
    // A library with the default character, and `values` besides.
    void withCharacter(const QByteArray& values)
    {
        writeFile(m_library + QStringLiteral("default.swf"), swfMovie(100, 80));
        writeSettingsOfThisFolder(values);
    }
};

struct StoredHiddenCase
{
    const char* name;
    bool tray;
    bool character; // a character file exists
    bool shown;
};

class NoTrayStart : public NoTrayTest, public ::testing::WithParamInterface<StoredHiddenCase>
{
};

TEST_P(NoTrayStart, storedHiddenStateIsIgnoredOnlyWithoutATray)
{
    const StoredHiddenCase c = GetParam();
    m_tray.present = c.tray;
    if (c.character)
        withCharacter("\"ShowLumet\"=dword:00000000");
    else
        writeSettingsOfThisFolder("\"ShowLumet\"=dword:00000000");
    auto form = startForm();
    EXPECT_EQ(form->ShowLumet, c.shown);
    EXPECT_EQ(form->isVisible(), c.shown);
    EXPECT_EQ(form->MShowLumet->text(),
              c.shown ? QStringLiteral("Hide Lumet") : QStringLiteral("Show Lumet"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoTrayStart,
    ::testing::Values(StoredHiddenCase{"trayKeepsTheStoredHiddenState", true, true, false},
                      StoredHiddenCase{"noTrayShowsTheCharacter", false, true, true},
                      // Nothing to show: hidden, as without the rule.
                      StoredHiddenCase{"noTrayAndNoCharacterStaysHidden", false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoTrayTest, startWithoutATraySaysOnceHowToReachTheMenuInAModalStep)
{
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "with a tray" : "without a tray");
        m_tray.present = tray;
        m_messages.shown.clear();
        m_messages.captions.clear();
        withCharacter({});
        auto form = startForm();
        bool enabledWhileShown = true;
        m_messages.onShow = [&](const QString&) { enabledWhileShown = form->MExit->isEnabled(); };
        form->tellIfNoTray();
        m_messages.onShow = nullptr;
        if (tray) {
            EXPECT_TRUE(m_messages.shown.isEmpty());
            continue;
        }
        ASSERT_EQ(m_messages.shown, QStringList{kNoTray});
        EXPECT_EQ(m_messages.captions, QStringList{QStringLiteral("Lumet")});
        EXPECT_FALSE(enabledWhileShown) << "the message is a modal step";
        EXPECT_TRUE(form->MExit->isEnabled());
    }
}

TEST_F(NoTrayTest, laterStartShowsAHiddenCharacterOnlyWithoutATray)
{
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "with a tray" : "without a tray");
        m_tray.present = tray;
        withCharacter({});
        auto form = startForm();
        ASSERT_TRUE(form->ShowLumet);
        form->MShowLumet->trigger(); // "Hide Lumet"
        ASSERT_FALSE(form->ShowLumet);
        form->laterStartRequested();
        EXPECT_EQ(form->ShowLumet, !tray);
        EXPECT_EQ(form->MShowLumet->text(),
                  tray ? QStringLiteral("Show Lumet") : QStringLiteral("Hide Lumet"));
        // Asked again while shown: it stays shown.
        form->laterStartRequested();
        EXPECT_EQ(form->ShowLumet, !tray);
    }
}

// A tray that went away after the start: the rules hold from then on.
TEST_F(NoTrayTest, trayThatGoesAwayLetsALaterStartShowTheCharacter)
{
    withCharacter("\"ShowLumet\"=dword:00000000");
    auto form = startForm();
    ASSERT_FALSE(form->ShowLumet);
    m_tray.present = false;
    form->laterStartRequested();
    EXPECT_TRUE(form->ShowLumet);
}

} // namespace
