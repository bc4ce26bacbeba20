// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Holds the keyboard for one window, so that keys reach it alone (the window
// manager's own bindings included). A grab asked for before the window is
// viewable fails, so it is asked again every 50 ms until it holds.
class KeyboardGrab : public QObject
{
    Q_OBJECT

public:
    explicit KeyboardGrab(QWidget* window);
    ~KeyboardGrab() override;

    void start();
    void stop();
    bool isHeld() const { return m_held; }
    bool isWanted() const { return m_wanted; }

private:
    void tryGrab();

    QWidget* m_window;
    QTimer m_retry;
    bool m_wanted = false;
    bool m_held = false;
};
