// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TerminationWatcher.h"

#include <memory>

class QObject;
class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, carried out of the signal handler through a
// socket pair into the event loop. (The end of an X session managed over
// XSMP reaches the program as Qt's own quit request.) One per process.
// From the first request on, every dialog is rejected: those open at once,
// any opened later as soon as it shows.
class UnixSignalWatcher final : public ITerminationWatcher
{
public:
    UnixSignalWatcher();
    ~UnixSignalWatcher() override;
    bool watch(std::function<void()> onRequest) override;

private:
    std::function<void()> m_onRequest;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QObject> m_dismisser;
};
