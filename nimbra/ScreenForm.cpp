// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenForm.h"

#include "ErrorBox.h"
#include "ExitPassForm.h"
#include "ShockwaveFlash.h"
#include "platform/MessageBox.h"
#include "platform/SystemBlanker.h"
#include "platform/WindowHints.h"
#include "shared/Password.h"
#include "shared/Settings.h"
#include "shared/TextListFile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <QScopeGuard>

#include <array>

namespace nimbra {

namespace {

// The keysyms of Super, Control, Delete, F1-F12, Menu, Escape and Tab (and
// Shift+Tab), as the X server reports them, and their keypad twins: the
// keypad's Delete (NumLock off), Tab and PF1-PF4.
constexpr std::array<quint32, 27> SwallowedKeysyms{
    0xffeb, 0xffec,                                                 // Super_L, Super_R
    0xffe3, 0xffe4,                                                 // Control_L, Control_R
    0xffff,                                                         // Delete
    0xffbe, 0xffbf, 0xffc0, 0xffc1, 0xffc2, 0xffc3, 0xffc4, 0xffc5, // F1-F8
    0xffc6, 0xffc7, 0xffc8, 0xffc9,                                 // F9-F12
    0xff67,                                                         // Menu
    0xff1b,                                                         // Escape
    0xff09, 0xfe20,                                                 // Tab, ISO_Left_Tab
    0xff9f, 0xff89,                                                 // KP_Delete, KP_Tab
    0xff91, 0xff92, 0xff93, 0xff94,                                 // KP_F1-KP_F4
};

// Child widgets do not paint their own background unless asked, hence the auto fill. Mouse
// tracking makes moves arrive without a button held, which the input filter needs to notice them.
void makeBlack(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->setCursor(Qt::BlankCursor);
    widget->setMouseTracking(true);
}

// Unmanaged: no frame, no binding and no desktop switch of the window manager
// reaches them.
constexpr Qt::WindowFlags CoverFlags = Qt::Window | Qt::FramelessWindowHint |
                                       Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;

QString GrabRefusal(IScreenGuard::Grab grab)
{
    switch (grab) {
    case IScreenGuard::Grab::KeyboardTaken:
        return QStringLiteral(
            "Nimbra cannot guard the screen: another program holds the keyboard.");
    case IScreenGuard::Grab::PointerTaken:
        return QStringLiteral("Nimbra cannot guard the screen: another program holds the mouse.");
    case IScreenGuard::Grab::Held:
    case IScreenGuard::Grab::Failed:
        break;
    }
    return QStringLiteral("Nimbra cannot guard the screen: the display refused it the keyboard "
                          "and the mouse.");
}

} // namespace

// For a caller that already has the prompt. Setting m_exitPassForm at once lets promptVisible()
// and Timer1Timer() see it before exitPassForm() is first called.
TScreenForm::TScreenForm(ScreenFormServices services, TExitPassForm& exitPassForm)
    : TScreenForm(std::move(services),
                  ExitPassFormSource([&exitPassForm]() -> TExitPassForm& { return exitPassForm; }))
{
    m_exitPassForm = &exitPassForm;
}

TScreenForm::TScreenForm(ScreenFormServices services, ExitPassFormSource exitPassForm)
    : QWidget(nullptr, CoverFlags), m_services(std::move(services)),
      m_makeExitPassForm(std::move(exitPassForm))
{
    setWindowTitle(QStringLiteral("Nimbra"));
    makeBlack(this);
    Panel1 = new QWidget(this);
    makeBlack(Panel1);

    Timer1.setInterval(30000);
    Timer2.setInterval(2000);
    Timer4.setInterval(MovieChoice::WatchIntervalMs);
    for (QTimer* timer : {&Timer1, &Timer2, &Timer3})
        timer->setSingleShot(false);
    connect(&Timer1, &QTimer::timeout, this, &TScreenForm::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TScreenForm::Timer2Timer);
    connect(&Timer3, &QTimer::timeout, this, &TScreenForm::Timer3Timer);
    connect(&Timer4, &QTimer::timeout, this, &TScreenForm::Timer4Timer);
    m_grabRetry.setInterval(50);
    connect(&m_grabRetry, &QTimer::timeout, this, &TScreenForm::tryGrab);
}

TScreenForm::~TScreenForm()
{
    // Needed only when FormDestroy() has not run, since that clears the flag.
    if (m_filterInstalled)
        qApp->removeEventFilter(this);
}

// The first call makes the prompt and keeps its address; later calls reuse it. The form does not
// own it.
TExitPassForm& TScreenForm::exitPassForm()
{
    if (!m_exitPassForm)
        m_exitPassForm = &m_makeExitPassForm();
    return *m_exitPassForm;
}

// Tests the pointer instead of calling exitPassForm(), so that asking does not create the prompt.
bool TScreenForm::promptVisible() const
{
    return m_exitPassForm && m_exitPassForm->isVisible();
}

QString TScreenForm::CurrentFile() const
{
    return m_choice ? m_choice->currentFile() : QString();
}

void TScreenForm::readSettings(TRegistry& key)
{
    using namespace Settings;
    constexpr Reader player = Reader::NimbraPlayer;
    AppDir = Read<ApplicationDir>(key, player);
    const QString current = Read<ScreenSaverFile>(key, player);
    ExitPassword = Read<ScreenPassword>(key, player);
    RestoreWay = Read<ScreenRestore>(key, player);
    MovieChoice::Settings settings;
    settings.playMode = Read<ScreenPlayMode>(key, player);
    settings.playCount = Read<ScreenPlayCount>(key, player);
    settings.playTime = Read<ScreenPlayTime>(key, player);
    m_choice = std::make_unique<MovieChoice>(settings, current, QStringList(),
                                             m_services.fileExists, m_services.seconds);
}

void TScreenForm::FormCreate()
{
    Timer2.start();
    if (QScreen* primary = QGuiApplication::primaryScreen())
        setGeometry(primary->geometry());
    MouseX = -1;
    MouseY = -1;
    // The input filter sees every event from now on, whatever happens below.
    qApp->installEventFilter(this);
    m_filterInstalled = true;
    m_startingUp = true;
    const auto started = qScopeGuard([this] { m_startingUp = false; });

    try {
        TRegistry key(m_services.registry);
        key.SetRootKey(RootKey::LocalMachine);
        const bool opened = key.OpenKey(SettingsKeys::LumetKey, true);
        const QString fileError = opened ? QString() : key.FileError();
        readSettings(key);
        key.CloseKey();

        if (AppDir.isEmpty() || m_choice->currentFile().isEmpty()) {
            // A settings file that cannot be read is no sign that lumet never ran.
            if (!fileError.isEmpty())
                ShowErrorBox(*m_services.messages, nullptr, fileError);
            else
                m_services.messages->showBox(
                    nullptr, QStringLiteral("Error"),
                    QStringLiteral("You can't start Nimbra unless you run Lumet once at least."),
                    IMessageBox::Icon::Warning);
            ClosePlayer();
            return;
        }

        const QStringList list = LoadTextList(m_services.listFile);
        const MovieChoice::Settings settings = m_choice->settings();
        m_choice = std::make_unique<MovieChoice>(settings, m_choice->currentFile(), list,
                                                 m_services.fileExists, m_services.seconds);
        m_choice->chooseNext();
        if (m_choice->currentFileExists())
            writeMovie(m_choice->currentFile());
        else
            m_services.messages->showMessage(nullptr,
                                             QStringLiteral("The lumet file does not exist."));

        // Held off once the cover is painted: the session bus is not worth
        // waiting for before the screen is covered.
        m_holdBlanker = true;
        m_keyboardFilter = true;
    } catch (...) {
        // The rest of the start is skipped, as for any failing handler; the
        // cover runs without a movie and still ends on input.
        ShowErrorBox(*m_services.messages, nullptr, CurrentExceptionMessage());
    }
}

void TScreenForm::hintCover(QWidget* cover)
{
    if (!m_services.windowHints)
        return;
    cover->winId(); // the hint goes on the native window before it is mapped
    m_services.windowHints->skipTaskbar(cover->windowHandle());
}

void TScreenForm::showCover()
{
    if (m_closed)
        return;
    layOutCovers();
    hintCover(this);
    if (m_services.guard)
        show();
    else
        showFullScreen();
    raise();
    activateWindow();
    // Monitors added, removed or changed while covered are covered too.
    m_relayout.setSingleShot(true);
    connect(&m_relayout, &QTimer::timeout, this, &TScreenForm::layOutCovers, Qt::UniqueConnection);
    const auto relayout = [this] { m_relayout.start(0); };
    connect(qApp, &QGuiApplication::screenAdded, this, relayout);
    connect(qApp, &QGuiApplication::screenRemoved, this, relayout);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, relayout);
    if (!m_services.guard)
        return;
    keepWindows();
    m_grabWait.start();
    tryGrab();
}

void TScreenForm::layOutCovers()
{
    if (m_closed || m_refused)
        return;
    QScreen* primary = QGuiApplication::primaryScreen();
    QList<QScreen*> others = QGuiApplication::screens();
    others.removeAll(primary);
    for (QScreen* screen : QGuiApplication::screens())
        connect(screen, &QScreen::geometryChanged, &m_relayout, qOverload<>(&QTimer::start),
                Qt::UniqueConnection);
    if (primary)
        setGeometry(primary->geometry());
    while (m_otherCovers.size() > size_t(others.size()))
        m_otherCovers.pop_back();
    for (qsizetype i = 0; i < others.size(); ++i) {
        if (size_t(i) == m_otherCovers.size()) {
            auto cover = std::make_unique<QWidget>(nullptr, CoverFlags);
            cover->setWindowTitle(QStringLiteral("Nimbra"));
            makeBlack(cover.get());
            hintCover(cover.get());
            m_otherCovers.push_back(std::move(cover));
        }
        QWidget* cover = m_otherCovers[size_t(i)].get();
        cover->setGeometry(others[i]->geometry());
        if (cover->isVisible())
            continue;
        if (m_services.guard)
            cover->show();
        else
            cover->showFullScreen();
    }
    keepWindows();
}

void TScreenForm::tryGrab()
{
    if (m_closed || m_inputHeld)
        return;
    const IScreenGuard::Grab grab = m_services.guard->grab();
    if (grab == IScreenGuard::Grab::Held) {
        m_grabRetry.stop();
        m_inputHeld = true;
        loadPlayerOnceHeld();
        return;
    }
    // Another program's grab (an open menu, say) usually goes within moments.
    if (m_grabWait.elapsed() < GrabWaitMs) {
        if (!m_grabRetry.isActive())
            m_grabRetry.start();
        return;
    }
    m_grabRetry.stop();
    refuseToRun(grab);
}

void TScreenForm::refuseToRun(IScreenGuard::Grab grab)
{
    m_refused = true;
    // Out of the way of the message, which the window manager places.
    m_services.guard->keep({});
    hide();
    for (auto& cover : m_otherCovers)
        cover->hide();
    m_services.messages->showBox(nullptr, QStringLiteral("Nimbra"), GrabRefusal(grab),
                                 IMessageBox::Icon::Warning);
    ClosePlayer();
}

void TScreenForm::keepWindows()
{
    if (!m_services.guard || m_closed)
        return;
    QList<QWidget*> windows;
    for (auto& cover : m_otherCovers)
        windows.append(cover.get());
    windows.append(this);
    if (promptVisible())
        windows.append(m_exitPassForm);
    m_services.guard->keep(windows);
}

void TScreenForm::coverAgain()
{
    if (m_closed || !isVisible() || !m_services.guard)
        return;
    m_services.guard->restore();
}

bool TScreenForm::isOwnWindow(QObject* object) const
{
    if (object == this || (m_exitPassForm && object == m_exitPassForm))
        return true;
    for (const auto& cover : m_otherCovers)
        if (object == cover.get())
            return true;
    return false;
}

// One of two ways to the player; the other is Panel1's paint event, seen in eventFilter().
// Whichever comes first wins, as requestPlayer() acts once.
void TScreenForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    requestPlayer();
}

void TScreenForm::requestPlayer()
{
    if (m_painted || m_closed)
        return;
    m_painted = true;
    loadPlayerOnceHeld();
}

void TScreenForm::loadPlayerOnceHeld()
{
    // Loading the web engine holds the event loop (and the grab's retries)
    // up: the input is held first.
    if (!m_painted || m_playerRequested || m_closed || (m_services.guard && !m_inputHeld))
        return;
    m_playerRequested = true;
    // Once this paint has reached the screen: the web engine takes far
    // longer to load than the cover takes to appear.
    QTimer::singleShot(0, this, &TScreenForm::loadPlayer);
}

void TScreenForm::loadPlayer()
{
    Q_EMIT playerRequested();
    if (m_closed)
        return;
    if (m_holdBlanker && m_services.blanker)
        m_services.blanker->holdOff();
    if (!ExitPassword.isEmpty())
        exitPassForm();
    if (!m_services.loadPlayer)
        return;
    QString error;
    std::unique_ptr<TShockwaveFlash> player = m_services.loadPlayer(Panel1, &error);
    if (!player) {
        // The cover stays black and still ends on input.
        qWarning("%s", qPrintable(error));
        return;
    }
    ShockwaveFlash1 = player.release(); // Panel1 owns it
    ShockwaveFlash1->setGeometry(Panel1->rect());
    ShockwaveFlash1->SetMenu(false);
    ShockwaveFlash1->setCursor(Qt::BlankCursor);
    ShockwaveFlash1->setMouseTracking(true);
    ShockwaveFlash1->OnReadyStateChange = [this](int newState) {
        ShockwaveFlash1ReadyStateChange(newState);
    };
    ShockwaveFlash1->OnMovieError = [this] { ShockwaveFlash1MovieError(); };
    ShockwaveFlash1->show();
    if (!m_pendingMovie.isEmpty())
        ShockwaveFlash1->SetMovie(std::exchange(m_pendingMovie, QString()));
}

void TScreenForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Panel1 goes first, since the player takes its size from it.
    Panel1->setGeometry(rect());
    if (ShockwaveFlash1)
        ShockwaveFlash1->setGeometry(Panel1->rect());
}

// Until the player exists only the latest path is kept; a second write replaces the first.
void TScreenForm::writeMovie(const QString& path)
{
    if (ShockwaveFlash1)
        ShockwaveFlash1->SetMovie(path);
    else
        m_pendingMovie = path;
}

void TScreenForm::ShockwaveFlash1ReadyStateChange(int newState)
{
    if (newState != 4 || !ShockwaveFlash1 || !m_choice)
        return;
    const MovieChoice::LoadedPlan plan = m_choice->planFor(ShockwaveFlash1->TotalFrames());
    ShockwaveFlash1->SetLoop(plan.loop);
    m_endWatch = {};
    if (plan.watchEnd)
        Timer4.start(MovieChoice::WatchIntervalMs);
    else if (plan.playTimeMs > 0)
        Timer3.start(plan.playTimeMs);
}

void TScreenForm::ShockwaveFlash1MovieError()
{
    if (!m_choice || m_closed)
        return;
    Timer3.stop();
    Timer4.stop();
    // Every entry left may be as bad: each is tried once, then the screen
    // stays black.
    if (m_choice->skipUnplayable())
        writeMovie(m_choice->currentFile());
}

void TScreenForm::Timer4Timer()
{
    if (!ShockwaveFlash1)
        return;
    switch (m_endWatch.step(ShockwaveFlash1->IsPlaying(), ShockwaveFlash1->FrameNum(),
                            ShockwaveFlash1->TotalFrames())) {
    case MovieChoice::WatchStep::KeepWatching:
        break;
    case MovieChoice::WatchStep::Resume:
        ShockwaveFlash1->Play();
        break;
    case MovieChoice::WatchStep::NextMovie:
        Timer4.stop();
        nextMovie();
        break;
    }
}

void TScreenForm::Timer3Timer()
{
    Timer3.stop();
    nextMovie();
}

// Both timers stay off until the next movie reports state 4. If the chosen file does not exist,
// nothing is written and the present movie stays.
void TScreenForm::nextMovie()
{
    Timer3.stop();
    Timer4.stop();
    if (ShockwaveFlash1) {
        // Drops any background colour set earlier, and repaint() draws at once instead of waiting
        // for the event loop.
        ShockwaveFlash1->SetBGColor(-1);
        ShockwaveFlash1->repaint();
    }
    if (!m_choice)
        return;
    m_choice->chooseNext();
    if (m_choice->currentFileExists())
        writeMovie(m_choice->currentFile());
}

bool TScreenForm::isSwallowedKey(const QKeyEvent& key)
{
    // A native keysym decides alone: Escape arrives as 0xff1b and is in the table, while the
    // letter a arrives as 0x61 and is not. Qt's key code is consulted only when the keysym is 0.
    const quint32 keysym = key.nativeVirtualKey();
    if (keysym != 0)
        return std::find(SwallowedKeysyms.begin(), SwallowedKeysyms.end(), keysym) !=
               SwallowedKeysyms.end();
    // Without a native key (synthesised events): by Qt's key.
    const int k = key.key();
    return k == Qt::Key_Super_L || k == Qt::Key_Super_R || k == Qt::Key_Meta ||
           k == Qt::Key_Control || k == Qt::Key_Delete || (k >= Qt::Key_F1 && k <= Qt::Key_F12) ||
           k == Qt::Key_Menu || k == Qt::Key_Escape || k == Qt::Key_Tab || k == Qt::Key_Backtab;
}

// Installed on the application, so it also sees events for the prompt's widgets. Returning true
// keeps the event from its receiver.
bool TScreenForm::eventFilter(QObject* watched, QEvent* event)
{
    // Panel1 covers the whole form, so the form itself is never painted.
    if (watched == Panel1 && event->type() == QEvent::Paint)
        requestPlayer();
    if (ApplicationEvents1Message(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TScreenForm::ApplicationEvents1Message(QObject* watched, QEvent* event)
{
    // The message saying why it cannot run takes its keys as any box does.
    if (m_closed || m_refused)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // Only the player itself ends its windows; another program's close
        // request is ignored.
        if (event->spontaneous() && isOwnWindow(watched)) {
            event->ignore();
            return true;
        }
        return false;
    case QEvent::Show:
    case QEvent::Hide:
        if (m_exitPassForm && watched == m_exitPassForm)
            keepWindows();
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (m_keyboardFilter && isSwallowedKey(*key))
            return true;
        // The prompt's keys, wherever the window system delivered them (on
        // XWayland the compositor keeps the focus from unmanaged windows).
        if (event->type() != QEvent::ShortcutOverride && promptVisible() &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->window() != m_exitPassForm) {
            QWidget* target = m_exitPassForm->focusWidget() ? m_exitPassForm->focusWidget()
                                                            : m_exitPassForm->Edit1;
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                           key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                           key->isAutoRepeat(), key->count());
            QApplication::sendEvent(target, &copy);
            return true;
        }
        // A key reaches its window and then its focus widget: act on the
        // widget's copy alone, so one press is one input.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() && inputAllowed() &&
            !key->isAutoRepeat()) {
            RequestExit(true);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::MouseButton button = mouse->button();
        if (watched->isWidgetType() && inputAllowed() &&
            (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton)) {
            RequestExit(false);
            return false;
        }
        return false;
    }
    case QEvent::MouseMove: {
        // The pointer's place on a start-up box is not where the player
        // began.
        if (!watched->isWidgetType() || m_startingUp)
            return false;
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (MouseX == -1 && MouseY == -1) {
            MouseX = at.x();
            MouseY = at.y();
            return false;
        }
        if (at == QPoint(MouseX, MouseY))
            return false;
        if (inputAllowed())
            RequestExit(false);
        return false;
    }
    default:
        return false;
    }
}

void TScreenForm::RequestExit(bool isKey)
{
    if (RestoreWay == 1 && !isKey)
        return;
    if (ExitPassword.isEmpty()) {
        ClosePlayer();
        return;
    }
    // Keys typed into it would go to whoever holds the keyboard.
    if (m_services.guard && !m_inputHeld)
        return;
    TExitPassForm& prompt = exitPassForm();
    prompt.Edit1->clear();
    Timer1.start();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect area = primary->geometry();
        prompt.adjustSize();
        prompt.move(area.center() - prompt.rect().center());
    }
    prompt.winId();
    if (QWindow* window = prompt.windowHandle())
        window->setTransientParent(windowHandle());
    const int result = prompt.exec();
    Timer1.stop();
    if (m_closed)
        return;
    activateWindow();
    if (result != QDialog::Accepted)
        return;
    if (PasswordMatches(prompt.Edit1->text(), ExitPassword))
        ClosePlayer();
}

void TScreenForm::Timer1Timer()
{
    // Rejecting makes exec() in RequestExit() return as if cancelled.
    Timer1.stop();
    if (m_exitPassForm)
        m_exitPassForm->reject();
}

void TScreenForm::Timer2Timer()
{
    // Ends the grace. Left running, the repeating timer would stay active and inputAllowed() would
    // go on refusing input.
    Timer2.stop();
}

bool TScreenForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate)
        WMActivate();
    return QWidget::event(event);
}

void TScreenForm::WMActivate()
{
    // The prompt has the focus while it is up.
    if (m_closed || Timer1.isActive() || promptVisible() || !isVisible())
        return;
    if (!ExitPassword.isEmpty()) {
        raise();
        activateWindow();
    }
}

void TScreenForm::ClosePlayer()
{
    if (m_closed)
        return;
    m_closed = true;
    Timer1.stop();
    Timer3.stop();
    Timer4.stop();
    m_grabRetry.stop();
    if (promptVisible())
        m_exitPassForm->reject();
    if (m_services.guard) {
        m_services.guard->keep({});
        m_services.guard->release();
    }
    hide();
    for (auto& cover : m_otherCovers)
        cover->hide();
    Q_EMIT closed();
}

void TScreenForm::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_filterInstalled) {
        qApp->removeEventFilter(this);
        m_filterInstalled = false;
    }
    try {
        TRegistry key(m_services.registry);
        key.SetRootKey(RootKey::LocalMachine);
        key.OpenKey(SettingsKeys::LumetKey, true);
        Settings::Write<Settings::ScreenSaverFile>(key, CurrentFile());
        key.CloseKey();
    } catch (...) {
        ShowErrorBox(*m_services.messages, nullptr, CurrentExceptionMessage());
    }
    if (m_services.blanker)
        m_services.blanker->release();
    if (m_services.guard)
        m_services.guard->release();
    // The web engine's processes end with the player, before the program
    // does.
    delete ShockwaveFlash1;
    ShockwaveFlash1 = nullptr;
}

} // namespace nimbra
