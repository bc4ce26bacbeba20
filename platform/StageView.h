// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The web view that plays the character: a page with the Flash player in it.
class IStageView
{
public:
    IStageView() = default;
    virtual ~IStageView() = default;
    IStageView(const IStageView&) = delete;
    IStageView& operator=(const IStageView&) = delete;

    // The view itself, a child widget of the stage window. Never null.
    virtual QWidget* widget() = 0;
    // Leaves the current page for "about:blank", then loads `html` with
    // `baseUrl` as its base. A page that fails to load is reported through
    // the document-complete handler with false.
    virtual void loadPage(const QString& html, const QUrl& baseUrl) = 0;
    // Calls `drawn` once the page that the next loadPage() loads shows its
    // movie: its player has the movie and has drawn a frame of it. Never
    // called for a page whose movie does not draw. A later call, load or
    // swapBackdrop() drops a handler not yet called.
    virtual void whenDrawn(std::function<void()> drawn) = 0;
    // Puts `picture` in place of the page's backdrop while the page and its
    // movie go on, and calls `drawn` once a frame with it is drawn (also
    // when the picture cannot be read: the old one then stays). Replaces a
    // handler not yet called, as whenDrawn() does.
    virtual void swapBackdrop(const QUrl& picture, std::function<void()> drawn) = 0;
    // Called each time a page has loaded (true) or failed to (false).
    virtual void setDocumentComplete(std::function<void(bool ok)> handler) = 0;
    // Runs `script` in the page; nothing happens when there is no page.
    virtual void runScript(const QString& script) = 0;
    // Pauses every player in the page where it stands, then calls `done`;
    // `done` is also called (late) when the page does not answer.
    virtual void pausePlayer(std::function<void()> done) = 0;
    // Stops the page from running at all (after pausePlayer and hiding).
    virtual void freeze() = 0;
    // Undoes freeze() and pausePlayer(): the movie goes on from where it
    // stopped. Harmless on a page that was never paused.
    virtual void resume() = 0;
    // Whether the view lets what lies below it show where its page draws
    // nothing (the window must have an alpha channel), or paints those
    // places white, as a browser does. Applies to the pages loaded after.
    virtual void setTransparentBackground(bool transparent) = 0;
    // Whether the pages loaded after may make sound (the default). A page
    // whose movie can make none is given no audio output at all, so that
    // nothing mixes and plays its silence. Applies to the pages loaded after.
    virtual void setAudioOutput(bool enabled) = 0;
};
