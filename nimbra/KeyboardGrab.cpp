// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardGrab.h"

#include <QWidget>
#include <QWindow>

// Asks for the keyboard until the grab holds. start() tries at once, a failed try starts the retry
// timer, and stop() ends both timer and grab.
KeyboardGrab::KeyboardGrab(QWidget* window) : m_window(window)
{
    m_retry.setInterval(50);
    connect(&m_retry, &QTimer::timeout, this, &KeyboardGrab::tryGrab);
}

KeyboardGrab::~KeyboardGrab()
{
    stop();
}

void KeyboardGrab::start()
{
    m_wanted = true;
    tryGrab();
}

void KeyboardGrab::stop()
{
    m_wanted = false;
    m_retry.stop();
    // Without a native window there is nothing to release, and only the flag is reset.
    if (m_held && m_window->windowHandle())
        m_window->windowHandle()->setKeyboardGrabEnabled(false);
    m_held = false;
}

void KeyboardGrab::tryGrab()
{
    if (!m_wanted)
        return;
    QWindow* window = m_window->windowHandle();
    m_held = window && m_window->isVisible() && window->setKeyboardGrabEnabled(true);
    if (m_held)
        m_retry.stop();
    else if (!m_retry.isActive())
        m_retry.start();
}
