// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StageView.h"

#include <memory>

class QWebEngineView;

// A web view in which Ruffle plays a page's Flash content. The page carries
// no object of the program's: it can reach nothing but itself.
//
// Qt WebEngine must be set up before the application object exists:
// call RuffleView::prepareProcess() first thing in main(), and
// RuffleView::finishProcess() once the application object is made.
class RuffleView final : public IStageView
{
public:
    explicit RuffleView(QWidget* parent);
    ~RuffleView() override;

    // Shares OpenGL contexts, as Qt WebEngine requires, and when running as
    // root (only then) turns off Chromium's sandbox, which refuses to start
    // as root; with the GPU turned off, composes in software; mixes sound in
    // this process; without the GPU, loads no OpenGL. Call before the
    // QApplication is made.
    static void prepareProcess();
    // What prepareProcess() changed only until the application object was
    // made is undone, so that the programs this process starts do not
    // inherit it. Call right after the QApplication is made.
    static void finishProcess();

    // The page's console lines, for a page that reports through them. What a
    // page writes there is the page's word: the handler trusts none of it.
    void setConsoleHandler(std::function<void(const QString& line)> handler);
    // From now on the page cannot be led away: only loadPage() navigates,
    // a link, a script or a movie's getURL does not.
    void lockNavigation();

    QWidget* widget() override;
    void loadPage(const QString& html, const QUrl& baseUrl) override;
    void whenDrawn(std::function<void()> drawn) override;
    void swapBackdrop(const QUrl& picture, std::function<void()> drawn) override;
    void setDocumentComplete(std::function<void(bool ok)> handler) override;
    void runScript(const QString& script) override;
    void pausePlayer(std::function<void()> done) override;
    void freeze() override;
    void resume() override;
    void setTransparentBackground(bool transparent) override;
    void setAudioOutput(bool enabled) override;

    QWebEngineView* view() const { return m_view.get(); }

private:
    QString expectDrawn(std::function<void()> drawn);
    bool takeDrawnReport(const QString& line);

    std::unique_ptr<QWebEngineView> m_view;
    std::function<void(bool)> m_complete;
    class Page;
    Page* m_page = nullptr; // owned by the view
    class PaintWatch;
    PaintWatch* m_paints = nullptr; // owned by the view
    // The handler waiting for the page's "drawn" report, and the one-off
    // word that report must carry.
    std::function<void()> m_drawn;
    QString m_drawnToken;
    bool m_watchNextLoad = false; // the next loadPage() reports its first frame
};
