// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TerminationWatcher.h"

#include <memory>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, carried out of the signal handler through a
// socket pair into the event loop. (The end of an X session managed over
// XSMP reaches the program as Qt's own quit request.) One per process.
class UnixSignalWatcher final : public ITerminationWatcher
{
public:
    UnixSignalWatcher();
    ~UnixSignalWatcher() override;
    bool watch(std::function<void()> onRequest) override;

private:
    std::function<void()> m_onRequest;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
