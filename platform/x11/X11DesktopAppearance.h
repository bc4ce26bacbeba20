// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DesktopAppearance.h"

#include <memory>

// GNOME, MATE or Cinnamon background settings when such a desktop runs and
// its schema is installed (under GNOME the picture of the colour scheme in
// use: "picture-uri-dark" while the dark style is on); Xfce's backdrop in
// xfconf's "xfce4-desktop" channel (over D-Bus) when xfconf answers, with the
// root's pixmap (below) that xfdesktop sets when it starts;
// otherwise the root window's _XROOTPMAP_ID, which most wallpaper setters
// maintain, with the count of its change notifications (the id alone does not
// tell a change). Connections are made on first use and kept.
//
// Changes are told from the settings' own "changed" signal or xfconf's
// PropertyChanged (both need Qt's event loop to run GLib's), or from the root window's
// PropertyNotify for _XROOTPMAP_ID on this object's own xcb connection, whose socket a
// QSocketNotifier watches; a connection that breaks is made again, with a
// notification, since a change may have been missed meanwhile.
class X11DesktopAppearance final : public IDesktopAppearance
{
public:
    X11DesktopAppearance();
    ~X11DesktopAppearance() override;

    std::optional<QString> wallpaper() override;
    std::optional<QString> backgroundColour() override;
    bool setChanged(std::function<void()> handler) override;

    // "#3465a4" or "#33336666aaaa" as the "R G B" decimal triple the desktop
    // colour keys hold; any other text is returned as it is.
    static QString colourText(const QString& setting);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
