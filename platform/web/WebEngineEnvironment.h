// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What Qt WebEngine needs from the process before it starts, without any of
// Qt WebEngine itself: a program that loads the engine later from a library
// of its own calls this first thing in main() and stays free of the engine.

#include <QCoreApplication>
#include <QString>

#include <unistd.h>

// The environment part alone: enough as long as no web view exists yet.
inline void prepareWebEngineEnvironment()
{
    // Chromium will not start its sandbox as root. A normal user keeps it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Without the GPU, Qt Quick's own software renderer composes the page
    // at little more than half the cost of its emulated OpenGL.
    if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
            .contains(QLatin1String("--disable-gpu")) &&
        qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

// Shares OpenGL contexts, as Qt WebEngine requires before the application
// object is made, and when running as root (only then) turns off Chromium's
// sandbox, which refuses to start as root; with the GPU turned off, composes
// in software.
inline void prepareWebEngineProcess()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    prepareWebEngineEnvironment();
}
