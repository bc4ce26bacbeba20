// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StageView.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <utility>

// A plain widget in place of the web view that records what was asked of it.
// Pages "load" when the test says so; pauses answer at once unless held.
class FakeStageView final : public IStageView
{
public:
    explicit FakeStageView(QWidget* parent) : m_widget(std::make_unique<QWidget>(parent)) {}

    QWidget* widget() override { return m_widget.get(); }
    void loadPage(const QString& html, const QUrl& baseUrl) override
    {
        pages.append(html);
        base = baseUrl;
        log.append(QStringLiteral("load"));
    }
    void whenDrawn(std::function<void()> drawn) override { m_drawn = std::move(drawn); }
    void swapBackdrop(const QUrl& picture, std::function<void()> drawn) override
    {
        log.append(QStringLiteral("swap"));
        backdrops.append(picture);
        m_drawn = std::move(drawn);
    }
    void setDocumentComplete(std::function<void(bool)> handler) override
    {
        m_complete = std::move(handler);
    }
    void runScript(const QString& script) override { scripts.append(script); }
    void pausePlayer(std::function<void()> done) override
    {
        log.append(QStringLiteral("pause"));
        if (holdPauses)
            held.push_back(std::move(done));
        else
            done();
    }
    void freeze() override { log.append(QStringLiteral("freeze")); }
    void resume() override { log.append(QStringLiteral("resume")); }
    void setTransparentBackground(bool on) override { transparent = on; }
    void setAudioOutput(bool enabled) override { audioOutput = enabled; }

    // The page reports itself loaded (or failed).
    void complete(bool ok)
    {
        if (m_complete)
            m_complete(ok);
    }

    // The page reports its frame drawn (the last load or swap); false when
    // nothing waits for it.
    bool drawn()
    {
        if (!m_drawn)
            return false;
        auto call = std::move(m_drawn);
        m_drawn = nullptr;
        call();
        return true;
    }

    // The handler waiting for the page's frame, taken away (a report that
    // comes too late).
    std::function<void()> takeDrawn() { return std::exchange(m_drawn, nullptr); }

    QStringList pages;
    QList<QUrl> backdrops;
    QUrl base;
    QStringList scripts;
    QStringList log;
    bool transparent = false;
    bool audioOutput = true;
    bool holdPauses = false;
    std::vector<std::function<void()>> held;

private:
    std::unique_ptr<QWidget> m_widget;
    std::function<void(bool)> m_complete;
    std::function<void()> m_drawn;
};
