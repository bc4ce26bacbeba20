// SPDX-License-Identifier: GPL-3.0-or-later
// The stage: where the character stands, its desktop backdrop and page, the
// backdrop watch and the mouse on the stage.
#include "lumet/stage/BackdropJpeg.h"
#include "LumetApplication.h"
#include "MainForm.h"
#include "lumet/stage/StagePage.h"
#include "platform/StageDesktop.h"
#include "shared/Errors.h"
#include "shared/SettingsKeys.h"
#include "shared/Swfinf.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QWindow>

namespace {

constexpr int kCaptureDelayMs = 500;
constexpr int kRebuildDelayMs = 1000;

const QString kBorderNone = QStringLiteral("document.body.style.border='none';");

// The tray icon's own window takes its right button itself (the menu opens on
// its release); Qt gives it no public type of its own.
bool isTrayIconWindow(const QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget->inherits("QSystemTrayIconSys");
    return false;
}

} // namespace

void TMainForm::setUpStage()
{
    if (!m_services.makeStageView)
        return;
    m_stageView = m_services.makeStageView(this);
    CppWebBrowser1 = m_stageView.get();
    CppWebBrowser1->widget()->setObjectName(QStringLiteral("CppWebBrowser1"));
    CppWebBrowser1->widget()->setGeometry(0, 0, 412, 306);
    CppWebBrowser1->setDocumentComplete([this](bool ok) { CppWebBrowser1DocumentComplete(ok); });
}

QSize TMainForm::screenSize() const
{
    return m_services.stageDesktop ? m_services.stageDesktop->screenSize() : QSize();
}

void TMainForm::PlaceStage(StageRule rule, const TSwfInfo& info)
{
    const QRect stage =
        PlaceStageRect(rule, StageCorner{StageLeft, StageTop}, StageSizeOf(info), screenSize());
    StageLeft = stage.left();
    StageTop = stage.top();
    StageRight = StageLeft + stage.width();
    StageBottom = StageTop + stage.height();
}

void TMainForm::BuildStage()
{
    const int w = StageRight - StageLeft;
    const int h = StageBottom - StageTop;
    const QRect area(StageLeft, StageTop, w, h);

    QImage backdrop;
    if (IStageDesktop* desktop = m_services.stageDesktop) {
        // Other windows would be copied into the backdrop otherwise.
        desktop->showDesktop();
        desktop->wait(kCaptureDelayMs);
        backdrop = desktop->grabScreen(area);
    }
    if (backdrop.isNull() && w > 0 && h > 0) {
        // No screen to copy: the movie then stands on black, as it would on
        // the parts of a stage that lie off screen.
        backdrop = QImage(w, h, QImage::Format_RGB32);
        backdrop.fill(Qt::black);
    }
    SaveBackdropJpeg(backdrop, BackdropFile);

    setGeometry(area);
    if (CppWebBrowser1)
        CppWebBrowser1->widget()->setGeometry(0, 0, w, h);

    const QString page = FillStagePage(LoadStageTemplate(), BackdropFile, LumetFile, w, h);
    if (CppWebBrowser1)
        CppWebBrowser1->loadPage(page, QUrl::fromLocalFile(ProgramDir + QStringLiteral("web/")));
    m_stagePaused = false;

    if (!m_stageBuilt) {
        m_stageBuilt = true;
        Timer3.start();
    }
}

void TMainForm::HideStage()
{
    const quint64 request = ++m_stageVisibility;
    if (!CppWebBrowser1) {
        hide();
        return;
    }
    // Paused before it is hidden: a player paused while hidden starts its
    // movie again from the first frame when shown.
    m_stagePaused = true;
    CppWebBrowser1->pausePlayer([this, request] {
        if (request != m_stageVisibility)
            return; // shown again meanwhile
        hide();
        CppWebBrowser1->freeze();
    });
}

void TMainForm::ShowStage()
{
    ++m_stageVisibility;
    if (CppWebBrowser1 && m_stagePaused) {
        m_stagePaused = false;
        CppWebBrowser1->resume();
    }
    show();
    raise();
}

void TMainForm::rebuildStage(int delayMs, bool showAfter)
{
    ++m_stageVisibility; // a pause still under way must not hide the new page
    hide();
    if (delayMs > 0 && m_services.stageDesktop)
        m_services.stageDesktop->wait(delayMs);
    try {
        BuildStage();
    } catch (...) {
        if (showAfter)
            ShowStage(); // the previous page, where it was
        throw;
    }
    if (showAfter)
        ShowStage();
}

void TMainForm::CppWebBrowser1DocumentComplete(bool ok)
{
    if (!ok || !CppWebBrowser1)
        return;
    CppWebBrowser1->runScript(kBorderNone);
    if (!ShowLumet && !isVisible()) {
        // Rebuilt while hidden: the new page must cost nothing either.
        const quint64 request = m_stageVisibility;
        m_stagePaused = true;
        CppWebBrowser1->pausePlayer([this, request] {
            if (request == m_stageVisibility && !isVisible())
                CppWebBrowser1->freeze();
        });
    }
}

bool TMainForm::watchDesktopValue(const QString& key, const QString& name, QString& last)
{
    TRegistry desktop(m_services.registry);
    desktop.SetRootKey(RootKey::CurrentUser);
    if (!desktop.OpenKey(key, false))
        return false;
    const QString value = desktop.ReadString(name);
    desktop.CloseKey();
    if (last.isEmpty()) {
        // The first value seen is only remembered, also when it is the
        // first picture of a desktop that had none.
        last = value;
        return false;
    }
    if (value == last)
        return false;
    last = value;
    return true;
}

void TMainForm::Timer3Timer()
{
    Timer3.stop();
    // Started again however the tick ends: one failed build must not end
    // the watch for the rest of the run.
    auto restart = qScopeGuard([this] { Timer3.start(); });

    if (watchDesktopValue(SettingsKeys::DesktopKey, SettingsKeys::Wallpaper, LastWallpaper))
        rebuildStage(kRebuildDelayMs, ShowLumet);
    if (watchDesktopValue(SettingsKeys::ColorsKey, SettingsKeys::Background, LastBackground))
        rebuildStage(kRebuildDelayMs, ShowLumet);
}

bool TMainForm::ApplicationEvents1Message(QObject* watched, QEvent* event)
{
    // Every mouse event reaches the window it happens in before any widget
    // in it: looking at windows only sees each event once.
    if (!watched->isWindowType())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* window = static_cast<QWindow*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint cursor = mouse->globalPosition().toPoint();

    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            // Only a press on the stage itself drags it: a press in the menu
            // or a dialog must not carry the character along.
            if (CommandsEnabled && window == windowHandle()) {
                Dragging = true;
                DragOffsetX = cursor.x() - x();
                DragOffsetY = cursor.y() - y();
            }
            return false;
        }
        if (mouse->button() == Qt::RightButton && window->type() != Qt::Popup &&
            !isTrayIconWindow(window)) {
            popupMenu(cursor);
            return true; // no other context menu
        }
        return false;
    case QEvent::MouseMove:
        if (Dragging)
            move(cursor.x() - DragOffsetX, cursor.y() - DragOffsetY);
        return false;
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton || !Dragging)
            return false;
        Dragging = false;
        if (x() == StageLeft && y() == StageTop)
            return false; // a click: no rebuild
        StageLeft = x();
        StageTop = y();
        StageRight = width() + StageLeft;
        StageBottom = height() + StageTop;
        // After the release has reached the page, not from inside its
        // delivery: the build waits and loads a new page.
        QTimer::singleShot(0, this, [this] { rebuildStage(0, true); });
        return false;
    default:
        return false;
    }
}
