// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A pair of arrow buttons that steps a whole number within a range and shows
// it in a read-only box beside it, so the number can only change by the
// arrows (the buttons, or the up and down keys in the box). No wrapping at
// either end.
class UpDown : public QWidget
{
    Q_OBJECT

public:
    explicit UpDown(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // Clamped into the range; the buddy shows the result.
    void setPosition(int position);
    int position() const { return m_position; }
    // The box that shows the position (not owned).
    void setBuddy(QLineEdit* buddy);

    void stepUp() { setPosition(m_position + 1); }
    void stepDown() { setPosition(m_position - 1); }

Q_SIGNALS:
    void positionChanged(int position);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPosition();

    QToolButton* m_up;
    QToolButton* m_down;
    QPointer<QLineEdit> m_buddy;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
};
