// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The page that plays one movie for the screen saver's player.
//
// A watched movie's player has script access (the frame watcher needs
// ExternalInterface), so the user's movie could reach the page: the page
// therefore allows no script but Ruffle's files and its own inline scripts
// that carry `nonce`, no eval and no `javascript:` URL, and it holds nothing
// of the program's. It reports only by writing console lines that start with
// `token`.
//
// The movie is played by its own URL, with relative names resolved against
// `baseUrl` (its folder), as it would be alone. To watch it, the page answers
// the player's own requests: `watcherUrl` with `watcherData`, and every
// ActionScript 1/2 movie the player fetches with `watchTag` added to its
// first frame (a compressed one is handed over uncompressed).
struct PlayerPageSpec
{
    QString nonce;
    QString token;
    QString movieUrl;
    QString baseUrl;
    // Empty for a movie played unwatched (it then has no script access).
    QByteArray watcherData;
    QString watcherUrl;
    QByteArray watchTag;
    bool menu = false;
    int background = -1; // 0xRRGGBB, -1: the movie's own
};

QString playerPageHtml(const PlayerPageSpec& spec);

// A string literal for a script, safe inside an HTML <script> element.
QString jsStringLiteral(const QString& text);

// A random name of letters and digits, `length` long, that begins with a
// letter (a JavaScript identifier and an HTML attribute value as it stands).
QString randomName(int length);
