// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReviewForm.h"

#include "platform/HostWindow.h"
#include "shared/Errors.h"
#include "shared/Settings.h"
#include "ui_ReviewForm.h"

#include <QLayout>

namespace nimbra {

// Shows the movie inside a window that belongs to another program, steered by polling.
// FormCreate() looks the host up, reads the movie path, embeds the form and starts a timer; each
// tick asks for the host's state again and resizes, starts or drops the player, or ends the form.
// A player that could not be made is not tried again, so later ticks do not repeat the error.
TReviewForm::TReviewForm(const ReviewFormServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::TReviewForm>()), m_services(services)
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    m_hostWatch.setInterval(HostWatchMs);
    connect(&m_hostWatch, &QTimer::timeout, this, [this] { watchHost(); });
}

TReviewForm::~TReviewForm() = default;

// "42 7" gives 4, then 4 * 10 + 2 = 42, and stops at the space; "x42" stops at once and gives 0,
// which FormCreate() takes as no host.
quint64 TReviewForm::hostOf(const QString& argument)
{
    quint64 id = 0;
    for (const QChar c : argument) {
        if (c < u'0' || c > u'9')
            break;
        const quint64 next = id * 10 + static_cast<quint64>(c.unicode() - u'0');
        if (next < id) // more digits than any window id has
            return 0;
        id = next;
    }
    return id;
}

bool TReviewForm::FormCreate(const QString& hostArgument)
{
    m_host = hostOf(hostArgument);
    const std::optional<IHostWindow::State> host =
        m_host ? m_services.hosts->state(m_host) : std::nullopt;
    if (!host)
        return false;

    try {
        TRegistry key(m_services.registry);
        key.SetRootKey(RootKey::LocalMachine);
        if (key.OpenKey(SettingsKeys::LumetKey, true))
            MoviePath =
                Settings::Read<Settings::ScreenSaverFile>(key, Settings::Reader::NimbraPreview);
    } catch (const Exception& e) {
        m_services.reportError(e.message());
    }

    resize(host->size);
    if (!m_services.hosts->embed(this, m_host))
        return false;
    show();
    m_hostWatch.start();
    if (host->viewable)
        startPlayer();
    return true;
}

void TReviewForm::watchHost()
{
    const std::optional<IHostWindow::State> host = m_services.hosts->state(m_host);
    if (!host) {
        m_hostWatch.stop();
        stopPlayer();
        close();
        Q_EMIT ended();
        return;
    }
    if (host->size != size())
        resize(host->size);
    // A hidden preview costs nothing: the player is dropped, and made again
    // (from the first frame) when the host shows again.
    if (!host->viewable)
        stopPlayer();
    else if (!m_player)
        startPlayer();
}

void TReviewForm::startPlayer()
{
    if (m_playerFailed)
        return;
    QString error;
    // The player is both a child of this form and owned by m_player. The member is destroyed
    // before the QWidget base deletes its children, so it is deleted once.
    m_player = m_services.makePlayer(this, &error);
    if (!m_player) {
        // Said once: the host stays with a black area, not a message box.
        m_playerFailed = true;
        m_services.reportError(error);
        return;
    }
    layout()->addWidget(m_player.get());
    m_player->SetLoop(true);
    m_player->SetMenu(false);
    if (!MoviePath.isEmpty())
        m_player->SetMovie(MoviePath);
    m_player->show();
}

void TReviewForm::stopPlayer()
{
    m_player.reset();
}

} // namespace nimbra
