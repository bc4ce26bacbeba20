// SPDX-License-Identifier: GPL-3.0-or-later
#include "HackPlayer.h"

#include "nimbra/ShockwaveFlash.h"
#include "platform/HostWindow.h"
#include "shared/Errors.h"
#include "shared/Settings.h"
#include "shared/TextListFile.h"

#include <QTimer>

// Embeds a black window in a host's window and plays the movie list there. start() reads the
// settings, chooses a movie and leaves its path pending until loadPlayer() has made the player.
// When a movie reports that it is ready, its plan starts either the play time or the end watch,
// and both lead to nextMovie(). A third timer follows the host's size and stops playing when the
// host is gone. stop() and finish() each act once, and m_stopped keeps late callbacks from
// starting anything again.
std::optional<quint64> HackPlayer::windowIdOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    quint64 id = 0;
    // "0x1f" and "31" both give 31. A decimal id must begin with a digit, so "+31" is refused.
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        id = trimmed.mid(2).toULongLong(&ok, 16);
    else if (!trimmed.isEmpty() && trimmed.front().isDigit())
        id = trimmed.toULongLong(&ok, 10);
    // Text in neither form leaves ok false, and 0 is refused too, so a returned id is never 0.
    if (!ok || id == 0)
        return std::nullopt;
    return id;
}

std::optional<HackPlayer::Target>
HackPlayer::targetOf(const QStringList& arguments, const QString& saverWindow, quint64 rootWindow)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("-root") || argument == QLatin1String("--root")) {
            // A variable that is set but unreadable gives no target; it does not fall back to the
            // root window.
            std::optional<quint64> window = saverWindow.isEmpty()
                                                ? std::optional<quint64>(rootWindow)
                                                : windowIdOf(saverWindow);
            // windowIdOf never returns 0, but rootWindow is passed in as it is and may be 0.
            if (!window || *window == 0)
                return std::nullopt;
            return Target{*window, true};
        }
        if (argument == QLatin1String("-window-id") || argument == QLatin1String("--window-id")) {
            // value() gives an empty string when the id is missing at the end of the line, and
            // windowIdOf refuses that.
            const std::optional<quint64> window = windowIdOf(arguments.value(i + 1));
            if (!window)
                return std::nullopt;
            return Target{*window, false};
        }
    }
    return std::nullopt;
}

HackPlayer::HackPlayer(HackPlayerServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("Nimbra"));
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    hostWatch.setInterval(250);
    endWatch.setInterval(MovieChoice::WatchIntervalMs);
    playTime.setSingleShot(true);
    connect(&hostWatch, &QTimer::timeout, this, [this] { watchHost(); });
    connect(&playTime, &QTimer::timeout, this, [this] { playTimeUp(); });
    connect(&endWatch, &QTimer::timeout, this, [this] { watchEnd(); });
}

HackPlayer::~HackPlayer()
{
    // Covers an owner that did not call finish(); after an earlier call it does nothing.
    finish();
}

bool HackPlayer::start(const Target& target)
{
    m_target = target;
    const std::optional<IHostWindow::State> host = m_services.hosts->state(target.window);
    if (!host)
        return false;
    // Sized before embedding and showing, so the first picture already fills the host.
    resize(host->size);
    if (!m_services.hosts->embed(this, target.window))
        return false;
    show();
    hostWatch.start();

    // A failure here does not fail start(): the window stays black and follows the host until that
    // ends.
    m_playing = readSettings();
    // The web engine loads after the window is up, so the host shows black
    // at once.
    if (m_playing)
        QTimer::singleShot(0, this, [this] { loadPlayer(); });
    return true;
}

bool HackPlayer::readSettings()
{
    try {
        TRegistry key(m_services.registry);
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, false)) {
            // A settings file that cannot be read is no sign that lumet never ran.
            m_services.reportError(
                !key.FileError().isEmpty()
                    ? key.FileError()
                    : QStringLiteral("You can't start Nimbra unless you run Lumet once at least."));
            return false;
        }
        using namespace Settings;
        constexpr Reader player = Reader::NimbraPlayer;
        const QString appDir = Read<ApplicationDir>(key, player);
        const QString current = Read<ScreenSaverFile>(key, player);
        MovieChoice::Settings settings;
        settings.playMode = Read<ScreenPlayMode>(key, player);
        settings.playCount = Read<ScreenPlayCount>(key, player);
        settings.playTime = Read<ScreenPlayTime>(key, player);
        key.CloseKey();
        if (appDir.isEmpty() || current.isEmpty()) {
            m_services.reportError(
                QStringLiteral("You can't start Nimbra unless you run Lumet once at least."));
            return false;
        }
        m_choice =
            std::make_unique<MovieChoice>(settings, current, LoadTextList(m_services.listFile),
                                          m_services.fileExists, m_services.seconds);
    } catch (const Exception& e) {
        m_services.reportError(e.message());
        return false;
    }
    m_choice->chooseNext();
    if (m_choice->currentFileExists())
        play(m_choice->currentFile());
    else
        m_services.reportError(QStringLiteral("The lumet file does not exist."));
    return true;
}

void HackPlayer::loadPlayer()
{
    if (m_stopped || m_player || !m_services.loadPlayer)
        return;
    QString error;
    std::unique_ptr<TShockwaveFlash> player = m_services.loadPlayer(this, &error);
    if (!player) {
        m_services.reportError(error);
        return;
    }
    m_player = player.release(); // a child: it goes with this window
    m_player->setGeometry(rect());
    m_player->setFocusPolicy(Qt::NoFocus);
    m_player->SetMenu(false);
    m_player->OnReadyStateChange = [this](int newState) { onReadyStateChange(newState); };
    m_player->OnMovieError = [this] { onMovieError(); };
    m_player->show();
    if (!m_pendingMovie.isEmpty())
        m_player->SetMovie(std::exchange(m_pendingMovie, QString()));
}

void HackPlayer::play(const QString& path)
{
    if (m_player)
        m_player->SetMovie(path);
    else
        m_pendingMovie = path;
}

void HackPlayer::onReadyStateChange(int newState)
{
    if (newState != 4 || !m_player || !m_choice || m_stopped)
        return;
    const MovieChoice::LoadedPlan plan = m_choice->planFor(m_player->TotalFrames());
    m_player->SetLoop(plan.loop);
    m_endWatch = {};
    if (plan.watchEnd)
        endWatch.start();
    else if (plan.playTimeMs > 0)
        playTime.start(plan.playTimeMs);
}

void HackPlayer::onMovieError()
{
    if (!m_choice || m_stopped)
        return;
    playTime.stop();
    endWatch.stop();
    if (m_choice->skipUnplayable())
        play(m_choice->currentFile());
}

void HackPlayer::playTimeUp()
{
    nextMovie();
}

void HackPlayer::watchEnd()
{
    if (!m_player)
        return;
    switch (m_endWatch.step(m_player->IsPlaying(), m_player->FrameNum(), m_player->TotalFrames())) {
    case MovieChoice::WatchStep::KeepWatching:
        break;
    case MovieChoice::WatchStep::Resume:
        m_player->Play();
        break;
    case MovieChoice::WatchStep::NextMovie:
        nextMovie();
        break;
    }
}

void HackPlayer::nextMovie()
{
    // Both timers stop before the change, or one started for the old movie could cut the new one
    // short. onReadyStateChange starts the right one when the new movie is ready.
    playTime.stop();
    endWatch.stop();
    if (!m_choice || m_stopped)
        return;
    if (m_player) {
        m_player->SetBGColor(-1);
        m_player->repaint();
    }
    m_choice->chooseNext();
    if (m_choice->currentFileExists())
        play(m_choice->currentFile());
}

void HackPlayer::watchHost()
{
    // Asked every 250 ms, so a resized host is followed within about a quarter of a second.
    const std::optional<IHostWindow::State> host = m_services.hosts->state(m_target.window);
    if (!host) {
        stop();
        return;
    }
    if (host->size != size()) {
        resize(host->size);
        if (m_player)
            m_player->setGeometry(rect());
    }
}

void HackPlayer::stop()
{
    if (m_stopped)
        return;
    // Set before ended() is emitted, so a slot that calls stop() again returns at once and the
    // signal goes out only once.
    m_stopped = true;
    hostWatch.stop();
    playTime.stop();
    endWatch.stop();
    hide();
    Q_EMIT ended();
}

void HackPlayer::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    stop();
    if (m_target.storesMovie && m_playing && m_choice) {
        try {
            TRegistry key(m_services.registry);
            key.SetRootKey(RootKey::LocalMachine);
            if (key.OpenKey(SettingsKeys::LumetKey, true))
                Settings::Write<Settings::ScreenSaverFile>(key, m_choice->currentFile());
        } catch (const Exception& e) {
            m_services.reportError(e.message());
        }
    }
    // The web engine's processes end with the player, before the program.
    delete std::exchange(m_player, nullptr);
}
