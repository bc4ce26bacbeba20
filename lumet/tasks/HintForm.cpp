// SPDX-License-Identifier: GPL-3.0-or-later
#include "HintForm.h"

#include "ui_HintForm.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace {

// The text area breaks lines at LF only; a CR of a CR LF pair would show.
QString displayText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// How long a reminder keeps coming back over windows that appear after it,
// and how often it looks. A program started at the same minute may take a
// few seconds to show its window.
constexpr int kKeepRaisedMs = 15000;
constexpr int kRaiseEveryMs = 250;

} // namespace

// The picture is compiled into a static library; its resources are only
// registered when asked for.
static void initTaskResources()
{
    Q_INIT_RESOURCE(tasks);
}

namespace lumet {

THintForm::THintForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_ui(std::make_unique<Ui::THintForm>())
{
    initTaskResources();
    m_ui->setupUi(this);
    m_ui->Image1->installEventFilter(this);
    m_ui->Label1->installEventFilter(this);
    m_raise.setInterval(kRaiseEveryMs);
    connect(&m_raise, &QTimer::timeout, this, &THintForm::raiseOverNewWindows);
    FormCreate();
}

THintForm::~THintForm() = default;

void THintForm::FormCreate()
{
    setFixedSize(260, 180);
    // The layout margins put the text area at 22, 24 and the link's right
    // edge at 234; the text area takes the focus so that the keyboard
    // reaches text beyond its height.
    m_ui->Memo1->setFixedSize(217, 121);
    m_ui->Memo1->setFocus();
}

void THintForm::setHintText(const QString& text)
{
    HintText = text;
    if (isVisible()) {
        FormShow(); // a newer reminder replaces the one on show
        keepRaisedForAWhile();
    }
}

void THintForm::keepRaisedForAWhile()
{
    m_raisingFor.start();
    m_raise.start();
}

void THintForm::raiseOverNewWindows()
{
    if (!isVisible() || m_raisingFor.elapsed() > kKeepRaisedMs) {
        m_raise.stop();
        return;
    }
    raise();
    if (!isActiveWindow())
        activateWindow();
}

void THintForm::FormShow()
{
    m_ui->Memo1->setPlainText(displayText(HintText));
    m_ui->Memo1->setFocus();
}

void THintForm::setVisible(bool visible)
{
    // Desktop-centre placement, at every showing. Placed while still hidden:
    // a window moved once mapped can leave Qt with a stale idea of where it
    // is, and a drag started from there jumps.
    if (visible && !isVisible()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::setVisible(visible);
    if (visible)
        keepRaisedForAWhile();
    else
        m_raise.stop();
}

void THintForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void THintForm::Image1MouseDown()
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

void THintForm::Label1Click()
{
    close();
}

bool THintForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->Image1 && event->type() == QEvent::MouseButtonPress) {
        Image1MouseDown();
        return true;
    }
    if (watched == m_ui->Label1) {
        // The link takes its own presses, so that they never reach the
        // picture below it and start a drag.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                m_ui->Label1->rect().contains(mouse->position().toPoint()))
                Label1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lumet
