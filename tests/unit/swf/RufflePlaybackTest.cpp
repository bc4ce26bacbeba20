// SPDX-License-Identifier: GPL-3.0-or-later
#include "RufflePage.h"

#include "shared/Swfinf.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(Explore, Default)
{
    const QString app = QStringLiteral(LUMET_APP_DIR);
    RufflePage page(app + QStringLiteral("/web"), 160, 180, QColor(255, 0, 255));
    ASSERT_TRUE(page.load(app + QStringLiteral("/Lumets/default.swf"), 60000));
    auto md = page.waitForMetadata(60000);
    ASSERT_TRUE(md);
    qDebug() << md->width << md->height << md->frameRate << md->numFrames;
    ASSERT_TRUE(page.waitForFirstFrame(QPoint(80, 120), 60000));
    for (int i = 0; i < 6; ++i) {
        page.grab().save(QStringLiteral("/tmp/swf-default-%1.png").arg(i));
        RufflePage::pump(650);
    }
}
