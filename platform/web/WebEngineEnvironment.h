// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What Qt WebEngine needs from the process before it starts, without any of
// Qt WebEngine itself: a program that loads the engine later from a library
// of its own calls this first thing in main() and stays free of the engine.

#include <QByteArray>
#include <QByteArrayList>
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

// `flags` (a QTWEBENGINE_CHROMIUM_FLAGS value) with `feature` added to its
// --disable-features list. Chromium reads only the last --disable-features
// switch, so a list the user gave is extended rather than followed by a
// second one.
inline QByteArray withDisabledChromiumFeature(const QByteArray& flags, const QByteArray& feature)
{
    static const QByteArray kSwitch = "--disable-features=";
    QByteArrayList words = flags.split(' ');
    words.removeAll(QByteArray());
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        if (!word->startsWith(kSwitch))
            continue;
        const QByteArrayList features = word->mid(kSwitch.size()).split(',');
        if (!features.contains(feature))
            word->append(features.last().isEmpty() ? feature : "," + feature);
        return words.join(' ');
    }
    words.append(kSwitch + feature);
    return words.join(' ');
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
