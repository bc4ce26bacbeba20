// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class QWebEngineView;

// What Ruffle itself reports about a loaded movie.
struct RuffleMetadata
{
    int width = 0;
    int height = 0;
    double frameRate = 0;
    int numFrames = 0;
};

// One movie played by Ruffle in a bare page, the way the programs host it:
// autoplay, no splash or overlays, transparent mode over a page colour that
// shows through wherever the movie draws nothing.
class RufflePage
{
public:
    // `webDir` holds ruffle/ruffle.js. The view is `width` x `height` pixels.
    // `transparent`: the movie's own background colour is not drawn.
    RufflePage(const QString& webDir, int width, int height, const QColor& pageColour,
               bool transparent);
    ~RufflePage();

    // Starts playing `swfPath`; false when the page did not load in time.
    bool load(const QString& swfPath, int timeoutMs);
    // Ruffle's metadata once it has read the movie, or nothing in time.
    std::optional<RuffleMetadata> waitForMetadata(int timeoutMs);
    // Waits until something other than the page colour is drawn at `probe`.
    bool waitForFirstFrame(QPoint probe, int timeoutMs);
    QImage grab();
    // Frames the page has drawn since it loaded, as requestAnimationFrame
    // counts them (Ruffle steps its movie on the same beat); -1 when the
    // page does not answer.
    int drawnFrames();
    // Lets the page draw `count` more frames; false when it stops drawing.
    // Two grabs alike then mean the picture stood still, where a stalled
    // renderer would give two grabs alike too.
    bool waitForDrawnFrames(int count, int timeoutMs);
    // Lets the event loop run for `ms` (Ruffle keeps playing meanwhile).
    static void pump(int ms);

private:
    QVariant evaluate(const QString& script, int timeoutMs);

    std::unique_ptr<QWebEngineView> m_view;
    QString m_webDir;
    QColor m_pageColour;
    int m_width;
    int m_height;
    bool m_transparent;
};

// True when every channel of `a` is within `tolerance` of `b`.
bool closeTo(const QColor& a, const QColor& b, int tolerance);
