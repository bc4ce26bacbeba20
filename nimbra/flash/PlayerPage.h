// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The page that plays one movie for the screen saver's player.
//
// Its player has script access (the controller needs ExternalInterface), so
// the user's movie could reach the page: the page therefore allows no script
// but Ruffle's files and its own inline scripts that carry `nonce`, no eval
// and no `javascript:` URL, and it holds nothing of the program's. It reports
// only by writing console lines that start with `token`.
struct PlayerPageSpec
{
    QString nonce;
    QString token;
    // Exactly one of the two: the controller's bytes, or a movie played
    // directly by its URL.
    QByteArray movieData;
    QString movieUrl;
    bool menu = false;
    int background = -1; // 0xRRGGBB, -1: the movie's own
};

QString playerPageHtml(const PlayerPageSpec& spec);

// A string literal for a script, safe inside an HTML <script> element.
QString jsStringLiteral(const QString& text);

// A random name of letters and digits, `length` long, that begins with a
// letter (a JavaScript identifier and an HTML attribute value as it stands).
QString randomName(int length);
