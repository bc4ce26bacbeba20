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

namespace {

// Answers the player's requests for the watcher and hands it every
// ActionScript 1/2 movie it fetches with the watcher's tag in the first
// frame. W: the watcher's URL, w: its bytes, g: the tag. Anything that is not
// such a movie, or cannot be read through, goes to the player as it came.
const char kWatchScript[] =
    "var b64=function(s){return Uint8Array.from(atob(s),function(c){return c.charCodeAt(0);});};"
    "var w=b64(w64),g=b64(g64),net=window.fetch.bind(window);"
    "function answer(d,u,r){var h=new Headers(r?r.headers:undefined);h.delete('content-length');"
    "var s=r&&r.status>=200&&r.status<600?r.status:200;"
    "var a=new Response(d,{status:s,headers:h});Object.defineProperty(a,'url',{value:u});"
    "return a;}"
    // zlib, as compressed movies hold it; what comes after its end is not
    // the movie's and may be dropped, as a standalone player does.
    "function inflate(z,want){var parts=[],n=0,rd=new Blob([z]).stream()"
    ".pipeThrough(new DecompressionStream('deflate')).getReader();"
    "function all(){var d=new Uint8Array(n),o=0;parts.forEach(function(p){d.set(p,o);"
    "o+=p.length;});return d;}"
    "function next(){return rd.read().then(function(x){if(x.done)return all();"
    "parts.push(x.value);n+=x.value.length;return next();},function(e){if(n>=want)return all();"
    "throw e;});}return next();}"
    "function watched(f){if(f.length<9||f[1]!==87||f[2]!==83)return Promise.resolve(null);"
    "var want=(f[4]|f[5]<<8|f[6]<<16|f[7]<<24)>>>0;"
    "var body=f[0]===70?Promise.resolve(f.subarray(8)):f[0]===67?inflate(f.subarray(8),want-8)"
    ":null;if(!body)return Promise.resolve(null);"
    "return body.then(function(d){var h=Math.ceil((5+4*(d[0]>>3))/8)+4,at=h;"
    "if(d.length<h+2)return null;var c=d[h]|d[h+1]<<8,l=c&63,hl=2;"
    "if(l===63){if(d.length<h+6)return null;l=(d[h+2]|d[h+3]<<8|d[h+4]<<16|d[h+5]<<24)>>>0;hl=6;}"
    // FileAttributes stays first; its ActionScript 3 bit keeps the movie
    // as it is.
    "if(c>>6===69){if(d.length<h+hl+1||(d[h+hl]&8))return null;at=h+hl+l;}"
    "if(at>d.length)return null;"
    "var o=new Uint8Array(8+d.length+g.length),t=o.length;o.set(f.subarray(0,8));o[0]=70;"
    "o[4]=t&255;o[5]=t>>8&255;o[6]=t>>16&255;o[7]=t>>>24;"
    "o.set(d.subarray(0,at),8);o.set(g,8+at);o.set(d.subarray(at),8+at+g.length);return o;})"
    ".catch(function(){return null;});}"
    "window.fetch=function(i,o){var q=new Request(i,o);"
    "if(q.url===W)return Promise.resolve(answer(w.slice(),W,null));"
    "return net(q).then(function(r){return r.clone().arrayBuffer().then(function(a){"
    "return watched(new Uint8Array(a));}).then(function(d){"
    "return d?answer(d,r.url||q.url,r):r;},function(){return r;});});};";

} // namespace

QString playerPageHtml(const PlayerPageSpec& spec)
{
    const QString bg = spec.background >= 0
                           ? QStringLiteral("#%1").arg(spec.background, 6, 16, QLatin1Char('0'))
                           : QString();
    const bool watched = !spec.watcherData.isEmpty();
    QString watch;
    if (watched)
        watch = QStringLiteral("var W=%1,w64=%2,g64=%3;%4")
                    .arg(jsStringLiteral(spec.watcherUrl),
                         jsStringLiteral(QString::fromLatin1(spec.watcherData.toBase64())),
                         jsStringLiteral(QString::fromLatin1(spec.watchTag.toBase64())),
                         QString::fromLatin1(kWatchScript));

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
               "letterbox:\"off\",allowScriptAccess:%6,warnOnUnsupportedContent:false%4}};"
               "</script>"
               "<script nonce=\"%1\" src=\"ruffle/ruffle.js\"></script></head><body>"
               "<script nonce=\"%1\">(function(){var t=%2;%7"
               "var p=window.RufflePlayer.newest().createPlayer();"
               "p.onFSCommand=function(c,a){if(c===\"frame\")"
               "console.log(t+\" frame \"+String(a).slice(0,32));return true;};"
               "document.addEventListener(\"loadeddata\",function(){console.log(t+\" loaded\");},"
               "true);document.body.appendChild(p);p.load({url:%5,base:%8});})();</script>"
               "</body></html>")
        .arg(spec.nonce, jsStringLiteral(spec.token),
             spec.menu ? QStringLiteral("on") : QStringLiteral("off"),
             bg.isEmpty() ? QString() : QStringLiteral(",backgroundColor:\"%1\"").arg(bg),
             jsStringLiteral(spec.movieUrl),
             // Only the watcher needs script access; a movie played
             // unwatched does without.
             watched ? QStringLiteral("true") : QStringLiteral("false"), watch,
             jsStringLiteral(spec.baseUrl));
}
