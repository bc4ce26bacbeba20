// SPDX-License-Identifier: GPL-3.0-or-later
// The preview against a host window whose state the test sets, and a player
// that records what it is told.
#include "nimbra/ReviewForm.h"
#include "platform/fake/FakeHostWindow.h"
#include "platform/fake/FakeRegistryStorage.h"
#include "shared/SettingsKeys.h"
#include "support/CaseName.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Checks the preview, which puts itself into a host window given by number and plays the stored
// movie there. The ReviewForm fixture gives TReviewForm settings in memory, a table of host
// windows and a factory that makes RecordingPlayer objects. FormCreate reads the settings and
// embeds the form; later watchHost calls compare it with the host and resize it, drop the player
// or make a new one. Every player writes to one list held by the fixture, so the order of calls
// can be checked even after a player is gone.
class RecordingPlayer final : public TShockwaveFlash
{
public:
    RecordingPlayer(QWidget* parent, QStringList* calls) : TShockwaveFlash(parent), m_calls(calls)
    {
    }
    ~RecordingPlayer() override { m_calls->append(QStringLiteral("deleted")); }

    QString Movie() const override { return m_movie; }
    void SetMovie(const QString& path) override
    {
        m_movie = path;
        m_calls->append(QStringLiteral("Movie=") + path);
    }
    bool Loop() const override { return m_loop; }
    void SetLoop(bool loop) override
    {
        m_loop = loop;
        m_calls->append(QStringLiteral("Loop=%1").arg(loop));
    }
    int FrameNum() const override { return -1; }
    int TotalFrames() const override { return 0; }
    bool Menu() const override { return m_menu; }
    void SetMenu(bool menu) override
    {
        m_menu = menu;
        m_calls->append(QStringLiteral("Menu=%1").arg(menu));
    }
    int BGColor() const override { return -1; }
    void SetBGColor(int) override { m_calls->append(QStringLiteral("BGColor")); }
    bool IsPlaying() const override { return true; }
    void Play() override { m_calls->append(QStringLiteral("Play")); }

private:
    // Not owned. The list must outlive the player, whose destructor still writes to it.
    QStringList* m_calls;
    QString m_movie;
    // Loop and menu start out opposite to what the preview needs, so the right end state has to
    // come from calls by the form.
    bool m_loop = false;
    bool m_menu = true;
};

// The tests pass the same number to FormCreate as decimal text, "4194311".
constexpr quint64 kHost = 4194311;

class ReviewForm : public ::testing::Test
{
protected:
    void SetUp() override { m_hosts.windows[kHost] = {QSize(152, 112), true}; }

    // Replaces the whole settings text. The argument is raw file text and may hold several values,
    // joined by "\r\n".
    void storeMovie(const QByteArray& line)
    {
        m_storage.content =
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n" + line + "\r\n";
    }

    std::unique_ptr<nimbra::TReviewForm> makeForm()
    {
        nimbra::ReviewFormServices s;
        s.registry.storage = &m_storage;
        s.hosts = &m_hosts;
        s.makePlayer = [this](QWidget* parent, QString* error) -> std::unique_ptr<TShockwaveFlash> {
            ++m_playersMade;
            if (m_playerFails) {
                *error = QStringLiteral("The movie player is not available");
                return nullptr;
            }
            return std::make_unique<RecordingPlayer>(parent, &m_calls);
        };
        s.reportError = [this](const QString& message) { m_errors.append(message); };
        return std::make_unique<nimbra::TReviewForm>(s);
    }

    FakeRegistryStorage m_storage;
    FakeHostWindow m_hosts;
    QStringList m_calls;
    QStringList m_errors;
    int m_playersMade = 0;
    bool m_playerFails = false;
};

TEST_F(ReviewForm, loopsTheCurrentMovieFillingTheHost)
{
    storeMovie("\"ScreenSaverFile\"=\"/movies/clip.swf\"\r\n\"ScreenPlayMode\"=dword:00000002\r\n"
               "\"ScreenPlayCount\"=dword:00000001");
    auto form = makeForm();
    ASSERT_TRUE(form->FormCreate(QStringLiteral("4194311")));

    // Has to stop the test on failure, since the next two lines index the first entry.
    ASSERT_EQ(m_hosts.embedded.size(), 1);
    EXPECT_EQ(m_hosts.embedded[0].first, form.get());
    EXPECT_EQ(m_hosts.embedded[0].second, kHost);
    EXPECT_EQ(form->size(), QSize(152, 112));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Flash Review"));
    // The random mode and one movie per run do not matter here.
    EXPECT_EQ(m_calls, (QStringList{QStringLiteral("Loop=1"), QStringLiteral("Menu=0"),
                                    QStringLiteral("Movie=/movies/clip.swf")}));
    ASSERT_NE(form->ShockwaveFlash1(), nullptr);
    EXPECT_EQ(form->ShockwaveFlash1()->geometry(), QRect(0, 0, 152, 112));
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(ReviewForm, withoutACurrentMovieThePlayerStaysEmpty)
{
    // The key exists but names no movie. The player is still made and set up, only without a Movie
    // call.
    storeMovie("\"ScreenPlayMode\"=dword:00000001");
    auto form = makeForm();
    ASSERT_TRUE(form->FormCreate(QStringLiteral("4194311")));
    EXPECT_EQ(m_calls, (QStringList{QStringLiteral("Loop=1"), QStringLiteral("Menu=0")}));
}

TEST_F(ReviewForm, aWrongTypedMovieIsReportedAndThePreviewRuns)
{
    // A number is stored where text is expected. That costs one error message, but FormCreate
    // succeeds and the player is made.
    storeMovie("\"ScreenSaverFile\"=dword:00000005");
    auto form = makeForm();
    ASSERT_TRUE(form->FormCreate(QStringLiteral("4194311")));
    EXPECT_EQ(m_errors, QStringList{QStringLiteral("Invalid data type for 'ScreenSaverFile'")});
    EXPECT_NE(form->ShockwaveFlash1(), nullptr);
}

struct HostArgumentCase
{
    const char* what;
    const char* argument;
};

// The parameter comes in through WithParamInterface because ReviewForm is already a test fixture,
// and a second Test base would clash.
class ReviewFormHostArgument : public ReviewForm,
                               public ::testing::WithParamInterface<HostArgumentCase>
{
};

TEST_P(ReviewFormHostArgument, namingNoWindowShowsNothing)
{
    auto form = makeForm();
    EXPECT_FALSE(form->FormCreate(QString::fromUtf8(GetParam().argument)));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(m_hosts.embedded.isEmpty());
    EXPECT_EQ(m_playersMade, 0);
}

// 0x400007 equals 4194311, the host that exists, yet it is refused because reading stops at the
// "x" and leaves 0. 4194312 is a proper number, one above the host, with no window behind it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReviewFormHostArgument,
    ::testing::Values(HostArgumentCase{"missing", ""}, HostArgumentCase{"not_a_number", "abc"},
                      HostArgumentCase{"hex", "0x400007"},
                      HostArgumentCase{"no_such_window", "4194312"},
                      HostArgumentCase{"overflowing", "99999999999999999999999999"}),
    caseName<HostArgumentCase>);

TEST(ReviewFormHost, isReadFromTheLeadingDigits)
{
    EXPECT_EQ(nimbra::TReviewForm::hostOf(QStringLiteral("4194311")), 4194311u);
    EXPECT_EQ(nimbra::TReviewForm::hostOf(QStringLiteral("123abc")), 123u);
    EXPECT_EQ(nimbra::TReviewForm::hostOf(QStringLiteral("-5")), 0u);
}

TEST_F(ReviewForm, followsTheHostsSizeVisibilityAndEnd)
{
    storeMovie("\"ScreenSaverFile\"=\"/movies/clip.swf\"");
    auto form = makeForm();
    ASSERT_TRUE(form->FormCreate(QStringLiteral("4194311")));
    QSignalSpy ended(form.get(), &nimbra::TReviewForm::ended);

    m_hosts.windows[kHost] = {QSize(300, 200), true};
    form->watchHost();
    EXPECT_EQ(form->size(), QSize(300, 200));
    EXPECT_EQ(m_playersMade, 1);

    // Unmapped: nothing plays; mapped again: the movie starts over.
    m_hosts.windows[kHost].viewable = false;
    form->watchHost();
    EXPECT_EQ(form->ShockwaveFlash1(), nullptr);
    EXPECT_EQ(m_calls.last(), QStringLiteral("deleted"));
    form->watchHost();
    EXPECT_EQ(m_playersMade, 1);
    m_hosts.windows[kHost].viewable = true;
    form->watchHost();
    ASSERT_NE(form->ShockwaveFlash1(), nullptr);
    EXPECT_EQ(m_calls.last(), QStringLiteral("Movie=/movies/clip.swf"));
    EXPECT_EQ(form->ShockwaveFlash1()->geometry(), QRect(0, 0, 300, 200));

    m_hosts.windows.remove(kHost);
    form->watchHost();
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ShockwaveFlash1(), nullptr);
}

TEST_F(ReviewForm, aPlayerThatCannotBeMadeLeavesAnEmptyPreviewAndOneLine)
{
    m_playerFails = true;
    auto form = makeForm();
    ASSERT_TRUE(form->FormCreate(QStringLiteral("4194311")));
    form->watchHost();
    form->watchHost();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(m_errors, QStringList{QStringLiteral("The movie player is not available")});
    // The host stays visible during both looks, but the failed attempt is not repeated, which
    // would report the same error again each time.
    EXPECT_EQ(m_playersMade, 1);
}

} // namespace
