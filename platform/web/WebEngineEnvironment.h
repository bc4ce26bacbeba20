// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What Qt WebEngine needs from the process before it starts, without any of
// Qt WebEngine itself: a program that loads the engine later from a library
// of its own calls this first thing in main() and stays free of the engine.

#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QString>

#include <unistd.h>

// Qt GUI's global share context, which Qt WebEngine itself sets this way.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

// A QTWEBENGINE_CHROMIUM_FLAGS value in switches, as the engine reads it:
// split at spaces, except inside double quotes (which stay in the words).
inline QByteArrayList chromiumSwitches(const QByteArray& flags)
{
    QByteArrayList words;
    QByteArray word;
    bool quoted = false;
    for (const char c : flags) {
        if (c == '"')
            quoted = !quoted;
        if (c == ' ' && !quoted) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
            continue;
        }
        word.append(c);
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// `flags` with `v8Flag` given to the JavaScript engine ahead of the user's
// own --js-flags. Chromium reads only the last --js-flags switch, and the
// JavaScript engine lets a later flag override an earlier one: the user's
// own flags are kept, and have the last word.
inline QByteArray withJavaScriptFlag(const QByteArray& flags, const QByteArray& v8Flag)
{
    static const QByteArray kSwitch = "--js-flags=";
    QByteArrayList words = chromiumSwitches(flags);
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        if (!word->startsWith(kSwitch))
            continue;
        QByteArray value = word->mid(kSwitch.size());
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        value = value.trimmed();
        *word = kSwitch + '"' + v8Flag + (value.isEmpty() ? QByteArray() : " " + value) + '"';
        return words.join(' ');
    }
    words.append(v8Flag.contains(' ') ? kSwitch + '"' + v8Flag + '"' : kSwitch + v8Flag);
    return words.join(' ');
}

// `flags` (a QTWEBENGINE_CHROMIUM_FLAGS value) with `feature` added to its
// --disable-features list. Chromium reads only the last --disable-features
// switch, so a list the user gave is extended rather than followed by a
// second one.
inline QByteArray withDisabledChromiumFeature(const QByteArray& flags, const QByteArray& feature)
{
    static const QByteArray kSwitch = "--disable-features=";
    QByteArrayList words = chromiumSwitches(flags);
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

// Whether the engine is told to run without the GPU.
inline bool webEngineWithoutGpu()
{
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
        .contains(QLatin1String("--disable-gpu"));
}

// The player's WebAssembly is compiled first by the engine's baseline
// compiler and then, function by function, by its optimising one once a
// function has run for the tiering budget. With the engine's default budget,
// most of the player's large functions are optimised within seconds of
// playing, at a cost of some 40-60 MiB in each page's process that is never
// given back, and more in some runs than in others; a hundred times that
// budget optimises only what really runs hot (the script interpreter of a
// movie that does real work every frame keeps its speed).
// By default the engine also compiles the whole player when the page loads,
// although a movie reaches only a part of it: compiled lazily, each function
// on its first call, the rest never takes room (some 35-40 MiB less in each
// page's process while the default character plays).
inline constexpr const char* kPlayerJavaScriptFlags =
    "--wasm-tiering-budget=180000000 --wasm-lazy-compilation";

// The environment part alone: enough as long as no web view exists yet.
inline void prepareWebEngineEnvironment()
{
    // A movie's sound is mixed in the program's own process rather than in a
    // sandboxed process of its own: one process less for as long as a movie
    // plays, and no hop between processes for every buffer. The pages stay in
    // their sandboxed renderers.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            withJavaScriptFlag(withDisabledChromiumFeature(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                                           "AudioServiceOutOfProcess"),
                               kPlayerJavaScriptFlags));
    // Chromium will not start its sandbox as root. A normal user keeps it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Without the GPU, Qt Quick's own software renderer composes the page
    // at little more than half the cost of its emulated OpenGL.
    if (webEngineWithoutGpu() && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

// Whether prepareWebEngineProcess() turned Qt's X11 OpenGL integration off
// for this process only, until finishWebEngineProcess().
inline bool& openGLTurnedOffForNow()
{
    static bool off = false;
    return off;
}

// Prepares the environment as above, and shares OpenGL contexts, as Qt
// WebEngine requires before the application object is made: when running as
// root (only then) turns off Chromium's sandbox, which refuses to start as
// root; with the GPU turned off, composes in software; mixes sound in this
// process. Without the GPU and composing in software, the process needs no
// OpenGL at all: Qt's X11 OpenGL integration is then left out, so no OpenGL
// driver (with its shader compiler, some 35 MiB) is loaded. (The engine's
// own start-up still tries to make the shared context; that fails with a
// warning, and nothing follows from it.) finishWebEngineProcess() follows
// once the application object exists.
inline void prepareWebEngineProcess()
{
    prepareWebEngineEnvironment();
    if (!webEngineWithoutGpu() || qgetenv("QT_QUICK_BACKEND") != "software") {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        openGLTurnedOffForNow() = true;
    }
}

// After prepareWebEngineProcess() and the application object: the programs
// this process starts get the OpenGL integration of their own choice.
inline void finishWebEngineProcess()
{
    if (!openGLTurnedOffForNow())
        return;
    openGLTurnedOffForNow() = false;
    // The integration is chosen once, at the first question about OpenGL.
    QOpenGLContext::supportsThreadedOpenGL();
    qunsetenv("QT_XCB_GL_INTEGRATION");
}

// For a program that made its application object without
// prepareWebEngineProcess(), so that its first window appears without
// loading OpenGL: call this after that window is up and before the library
// that links the engine is opened. The engine, opened once the application
// exists, only checks for the context that every web view shares; this makes
// it as the engine's own start-up would have (a missing one crashes the
// first view). Idempotent.
inline void shareOpenGLContextsLate()
{
    if (qt_gl_global_share_context())
        return;
    // Lives as long as the process: the engine's views share it until the end.
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    // Not Qt::AA_ShareOpenGLContexts as well: Qt warns that it comes too late,
    // and it only spares GL widgets a new context when they move to another
    // window, which a player's view never does.
}
