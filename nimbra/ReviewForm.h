// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "nimbra/ShockwaveFlash.h"
#include "shared/Registry.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class IHostWindow;

namespace nimbra {

namespace Ui {
class TReviewForm;
}

// What the preview works with. Not owned; all must outlive it.
struct ReviewFormServices
{
    RegistryBackends registry;
    IHostWindow* hosts = nullptr;
    // Makes the player as a child of `parent`; null with `error` set when it
    // cannot.
    std::function<std::unique_ptr<TShockwaveFlash>(QWidget* parent, QString* error)> makePlayer;
    // One line for the user where there is no window to show it in.
    std::function<void(const QString& message)> reportError;
};

// The preview: the current movie looped inside a host's window, filling its
// client area. The host owns everything else: the preview follows its size,
// plays only while it is viewable and ends when it is gone.
class TReviewForm : public QWidget
{
    Q_OBJECT

public:
    // How often the host is looked at: X tells nothing of another
    // program's window.
    static constexpr int HostWatchMs = 250;

    explicit TReviewForm(const ReviewFormServices& services, QWidget* parent = nullptr);
    ~TReviewForm() override;

    // Embeds the form in the host window named by `hostArgument` (a decimal
    // X window id; its leading digits count) and starts the movie. Returns
    // false, with nothing shown, when the argument names no window.
    bool FormCreate(const QString& hostArgument);

    // The host's leading decimal digits; 0 when there are none.
    static quint64 hostOf(const QString& argument);

    // Follows the host: its size, whether it is viewable, whether it exists.
    void watchHost();

    // The player while the host is viewable, else null.
    TShockwaveFlash* ShockwaveFlash1() const { return m_player.get(); }
    QString MoviePath;

Q_SIGNALS:
    // The host window is gone; the form has closed.
    void ended();

private:
    void startPlayer();
    void stopPlayer();

    std::unique_ptr<Ui::TReviewForm> m_ui;
    ReviewFormServices m_services;
    quint64 m_host = 0;
    QTimer m_hostWatch;
    std::unique_ptr<TShockwaveFlash> m_player;
    bool m_playerFailed = false;
};

} // namespace nimbra
