// SPDX-License-Identifier: GPL-3.0-or-later
// The player library opened the way nimbra opens it: by a program that links
// no web engine, on a real X display, after its application object and its
// first window exist, without Qt::AA_ShareOpenGLContexts. The engine then
// finds no shared OpenGL context of its own making: the loader must provide
// it, or the engine complains and its first view crashes.
#include "Movie.h"
#include "SwfWriter.h"
#include "nimbra/ShockwaveFlash.h"
#include "support/EventWait.h"
#include "support/XcbTestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QStringList g_complaints;

void keepComplaints(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_complaints << text;
}

TEST(FlashLoaderTest, OpenedAfterTheFirstWindowItPlaysAndTheEngineHasNoComplaint)
{
    ASSERT_NE(privateXServer(), nullptr);
    ASSERT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    QTemporaryDir dir;
    swfmake::Movie m;
    m.version = 8;
    m.width = 200;
    m.height = 150;
    m.frameRate = 24;
    m.frameCount = 48;
    m.background = swfmake::Rgba{20, 120, 60, 255};
    const QString path = dir.filePath(QStringLiteral("green.swf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(swfmake::writeMovie(m));
    file.close();

    QWidget window;
    window.resize(200, 150);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }, 10000));

    const QtMessageHandler previous = qInstallMessageHandler(keepComplaints);
    QString error;
    std::unique_ptr<TShockwaveFlash> flash =
        LoadShockwaveFlashFrom(QStringLiteral(LUMET_APP_DIR "/"), &window, &error);
    ASSERT_NE(flash, nullptr) << error.toStdString();
    flash->resize(200, 150);
    flash->show();
    bool ready = false;
    flash->OnReadyStateChange = [&](int state) { ready = ready || state == 4; };
    flash->SetMovie(path);
    EXPECT_TRUE(waitFor([&] { return ready; }));
    EXPECT_TRUE(waitFor([&] { return flash->IsPlaying() && flash->FrameNum() > 2; }));
    // Its picture reaches the window: the movie's own green.
    EXPECT_TRUE(waitFor(
        [&] { return flash->grab().toImage().pixelColor(100, 75) == QColor(20, 120, 60); }));
    flash.reset();
    qInstallMessageHandler(previous);
    for (const QString& complaint : g_complaints)
        EXPECT_FALSE(complaint.contains(QLatin1String("AA_ShareOpenGLContexts")))
            << complaint.toStdString();
}

} // namespace
