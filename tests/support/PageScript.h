// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EventWait.h"

#include <QDeadlineTimer>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>
#include <optional>

// Runs `script` in `page` and waits up to `timeoutMs` for its result; nullopt
// when none came in time.
//
// The answer may arrive after the wait has given up (a loaded machine), so it
// must not write into this function's stack: the callback owns its state.
inline std::optional<QVariant> runPageScript(QWebEnginePage* page, const QString& script,
                                             int timeoutMs)
{
    struct Answer
    {
        bool arrived = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant& v) {
        answer->value = v;
        answer->arrived = true;
    });
    const QDeadlineTimer deadline(timeoutMs);
    while (!answer->arrived && !deadline.hasExpired())
        pumpEvents(20);
    if (!answer->arrived)
        return std::nullopt;
    return answer->value;
}
