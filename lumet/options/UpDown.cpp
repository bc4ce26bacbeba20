// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpDown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Two stacked arrow buttons step a number, and clicks, range changes and direct calls all meet in
// setPosition, which clamps, stores, refreshes the buddy box and then signals.
UpDown::UpDown(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDown::stepDown);
}

void UpDown::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum collapses the range, as qBound needs ordered limits: (5, 3)
    // becomes 5 to 5.
    m_maximum = qMax(minimum, maximum);
    // Pulls the held position into the new range: 50 under (0, 20) becomes 20 and is signalled.
    setPosition(m_position);
}

void UpDown::setPosition(int position)
{
    const int clamped = qBound(m_minimum, position, m_maximum);
    // At the end of the range a step changes nothing: 101 clamps back to 100, and no signal goes
    // out.
    const bool changed = clamped != m_position;
    m_position = clamped;
    showPosition();
    if (changed)
        Q_EMIT positionChanged(m_position);
}

void UpDown::setBuddy(QLineEdit* buddy)
{
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
    showPosition();
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    // The box is read-only, so its arrow keys are the spinner's.
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up) {
                stepUp();
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                stepDown();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::showPosition()
{
    // The QPointer turns null once the box is destroyed, so a late step skips it.
    if (m_buddy)
        m_buddy->setText(QString::number(m_position));
}

void UpDown::changeEvent(QEvent* event)
{
    // A disabled spinner's arrows do nothing, even under auto-repeat.
    if (event->type() == QEvent::EnabledChange)
        for (QToolButton* button : {m_up, m_down})
            button->setDown(false);
    QWidget::changeEvent(event);
}
