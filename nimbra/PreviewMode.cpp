// SPDX-License-Identifier: GPL-3.0-or-later
#include "nimbra/Modes.h"
#include "nimbra/ReviewForm.h"
#include "platform/x11/DefaultRegistryBackends.h"
#include "platform/x11/UnixSignalWatcher.h"
#include "platform/x11/X11HostWindow.h"

#include <QEventLoop>

#include <cstdio>

int RunPreviewMode(const QString& hostWindow)
{
    DefaultRegistryBackends registry;
    X11HostWindow hosts;
    UnixSignalWatcher termination;

    nimbra::ReviewFormServices services;
    services.registry = registry.backends();
    services.hosts = &hosts;
    services.makePlayer = [](QWidget* parent, QString* error) {
        return LoadShockwaveFlash(parent, error);
    };
    services.reportError = [](const QString& message) {
        std::fprintf(stderr, "nimbra: %s\n", qPrintable(message));
    };

    nimbra::TReviewForm form(services);
    if (!form.FormCreate(hostWindow)) {
        // The argument itself is not echoed: it is outside input.
        std::fputs("nimbra: the preview's host window does not exist\n", stderr);
        return 0;
    }
    QEventLoop loop;
    QObject::connect(&form, &nimbra::TReviewForm::ended, &loop, &QEventLoop::quit);
    termination.watch([&loop] { loop.quit(); });
    loop.exec();
    return 0;
}
