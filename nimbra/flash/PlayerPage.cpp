// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerPage.h"

#include <QRandomGenerator>

QString jsStringLiteral(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 0x20 && u < 0x7f && u != '"' && u != '\\' && u != '<' &&
                            u != '>' && u != '&' && u != '\'');
        if (plain)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('"');
}

QString randomName(int length)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const char kAlnum[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The system generator, not a seeded one, as the names must not be predictable.
    QRandomGenerator* rng = QRandomGenerator::system();
    QString out;
    // 52 and 62 are the lengths of the two tables and must change with them; bounded() never
    // returns its limit.
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(i == 0 ? kLetters[rng->bounded(52)] : kAlnum[rng->bounded(62)]);
    return out;
}

// One arg() call with several strings fills the template, because it does not search the text it
// inserts: a %20 in the movie's URL stays as it is, where chained calls could take it for a
// marker.
QString playerPageHtml(const PlayerPageSpec& spec)
{
    // Padded to six digits: 0x00ff00 must become #00ff00, as a shorter number would be another
    // colour or none.
    const QString bg = spec.background >= 0
                           ? QStringLiteral("#%1").arg(spec.background, 6, 16, QLatin1Char('0'))
                           : QString();
    QString load;
    // The bytes win if both are set. atob() gives one character per byte, and charCodeAt() turns
    // each back into its number.
    if (!spec.movieData.isEmpty())
        load = QStringLiteral("{data:Uint8Array.from(atob(%1),function(c){return "
                              "c.charCodeAt(0);})}")
                   .arg(jsStringLiteral(QString::fromLatin1(spec.movieData.toBase64())));
    else
        load = QStringLiteral("{url:%1}").arg(jsStringLiteral(spec.movieUrl));

    // script-src: Ruffle's own files and the nonce; WebAssembly but no eval.
    // No base, form or plugin may lead anywhere else.
    return QStringLiteral(
               "<!doctype html><html><head><meta charset=\"utf-8\">"
               "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self' "
               "'nonce-%1' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'; "
               "form-action 'none'\">"
               "<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;"
               "background:#000}ruffle-player{display:block;width:100%;height:100%}</style>"
               "<script nonce=\"%1\">window.RufflePlayer={config:{autoplay:\"on\","
               "splashScreen:false,unmuteOverlay:\"hidden\",contextMenu:\"%3\","
               "letterbox:\"off\",allowScriptAccess:true,warnOnUnsupportedContent:false%4}};"
               "</script>"
               "<script nonce=\"%1\" src=\"ruffle/ruffle.js\"></script></head><body>"
               "<script nonce=\"%1\">(function(){var t=%2;"
               "var p=window.RufflePlayer.newest().createPlayer();"
               "p.onFSCommand=function(c,a){if(c===\"frame\")"
               "console.log(t+\" frame \"+String(a).slice(0,32));return true;};"
               "document.addEventListener(\"loadeddata\",function(){console.log(t+\" loaded\");},"
               "true);document.body.appendChild(p);p.load(%5);})();</script></body></html>")
        .arg(spec.nonce, jsStringLiteral(spec.token),
             spec.menu ? QStringLiteral("on") : QStringLiteral("off"),
             bg.isEmpty() ? QString() : QStringLiteral(",backgroundColor:\"%1\"").arg(bg), load);
}
