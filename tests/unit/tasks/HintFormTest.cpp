// SPDX-License-Identifier: GPL-3.0-or-later
// The reminder window on the offscreen platform: its parts where they belong,
// the text by lines, and the link that ends its modal showing.
#include "lumet/tasks/HintForm.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QPlainTextEdit* memo(lumet::THintForm& form)
{
    return form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
}
QLabel* link(lumet::THintForm& form)
{
    return form.findChild<QLabel*>(QStringLiteral("Label1"));
}

TEST(HintForm, partsSitWhereTheFrameLeavesRoom)
{
    lumet::THintForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.size(), QSize(260, 180));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    ASSERT_TRUE(memo(form) && link(form));
    EXPECT_EQ(QRect(memo(form)->mapTo(&form, QPoint()), memo(form)->size()),
              QRect(22, 24, 217, 121));
    const QRect close(link(form)->mapTo(&form, QPoint()), link(form)->size());
    EXPECT_EQ(close.right() + 1, 234);
    EXPECT_EQ(close.top(), 150);
    EXPECT_EQ(close.height(), 13);
    EXPECT_EQ(link(form)->text(), QStringLiteral("Close"));
    EXPECT_TRUE(memo(form)->isReadOnly());
    EXPECT_TRUE(memo(form)->hasFocus());

    // The picture: a light frame with a white field under the text.
    const QImage shot = form.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(130, 20 + 5)).lightness(), 255);
    const QColor frame(shot.pixel(4, 90));
    EXPECT_GT(frame.blue(), frame.red());
}

TEST(HintForm, showsTheTextLineByLineAndANewerReminderReplacesIt)
{
    lumet::THintForm form;
    form.setHintText(QStringLiteral("Stand up\r\nand stretch\r\n\r\nnow"));
    EXPECT_EQ(memo(form)->toPlainText(), QString()); // filled when shown
    form.show();
    EXPECT_EQ(memo(form)->document()->blockCount(), 4);
    EXPECT_EQ(memo(form)->document()->findBlockByNumber(1).text(), QStringLiteral("and stretch"));

    form.setHintText(QString());
    EXPECT_EQ(memo(form)->toPlainText(), QString());
    EXPECT_TRUE(form.isHintShown());
}

TEST(HintForm, closeLinkEndsTheModalShowing)
{
    lumet::THintForm form;
    form.setHintText(QStringLiteral("Tea"));
    bool clicked = false;
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(form.isHintShown());
        // A press on the link alone does not close it; the click does.
        QTest::mousePress(link(form), Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        QTest::mouseRelease(link(form), Qt::LeftButton);
        clicked = true;
    });
    QTimer::singleShot(30000, &form, [&] { form.done(0); });
    form.showHintModal();
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(form.isHintShown());
}

} // namespace
