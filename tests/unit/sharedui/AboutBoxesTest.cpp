// SPDX-License-Identifier: GPL-3.0-or-later
// Both programs' About boxes side by side, in one binary that holds both
// programs' forms whole: a form class of one program that the other defines
// too fails to link here.
#include "lumet/AboutForm.h"
#include "nimbra/AboutForm.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "tests/support/CaseName.h"
#include "tests/support/ModalAnswer.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

namespace {

struct AboutCase
{
    const char* what;
    std::function<std::unique_ptr<AboutBox>(IProgramLauncher&)> make;
    QString productName;
    QSize size;
    int nameFontPixels; // 0: the dialog's own font
    QUrl makerAddress;
};

class AboutBoxes : public ::testing::TestWithParam<AboutCase>
{
protected:
    template <class T> T* child(QWidget* parent, const char* name)
    {
        auto* found = parent->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    FakeProgramLauncher m_launcher;
};

TEST_P(AboutBoxes, showEachProgramsOwnTextsAndOpenItsAddress)
{
    const AboutCase& c = GetParam();
    const std::unique_ptr<AboutBox> box = c.make(m_launcher);
    int result = -1;
    whenModalShows<AboutBox>([&](AboutBox* shown) {
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("About"));
        EXPECT_EQ(shown->size(), c.size);
        EXPECT_EQ(shown->minimumSize(), shown->maximumSize());
        EXPECT_FALSE(shown->windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // In the middle of the desktop, whatever owns it.
        EXPECT_EQ(shown->frameGeometry().center(), shown->screen()->availableGeometry().center());

        auto* name = child<QLabel>(shown, "ProductName");
        auto* version = child<QLabel>(shown, "Version");
        EXPECT_EQ(name->text(), c.productName);
        EXPECT_EQ(version->text(), QStringLiteral("Version: 1.2"));
        for (QLabel* label : {name, version}) {
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::darkBlue));
            if (c.nameFontPixels > 0)
                EXPECT_EQ(label->font().pixelSize(), c.nameFontPixels);
            else
                EXPECT_EQ(label->font(), shown->font());
        }

        // Nothing is cut off in either program's size and font.
        for (const char* control :
             {"ProductName", "Version", "ProgramIcon", "Label5", "OKButton"}) {
            auto* widget = child<QWidget>(shown, control);
            const QRect area(widget->mapTo(shown, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(shown->rect().contains(area)) << control;
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << control;
            EXPECT_GE(widget->height(), widget->minimumSizeHint().height()) << control;
        }

        auto* link = child<QLabel>(shown, "Label5");
        EXPECT_EQ(link->text(), c.makerAddress.toString());
        QTest::mouseClick(link, Qt::LeftButton);
        EXPECT_EQ(m_launcher.openedUrls, QList<QUrl>{c.makerAddress});
        QTest::mouseClick(child<QPushButton>(shown, "OKButton"), Qt::LeftButton);
    });
    result = box->exec();
    EXPECT_EQ(result, 1);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, AboutBoxes,
    ::testing::Values(
        AboutCase{"lumet",
                  [](IProgramLauncher& l) { return std::make_unique<lumet::TAboutForm>(l); },
                  QStringLiteral("Lumet"), QSize(265, 195), 0,
                  QUrl(QStringLiteral("https://www.orvane.example/lumet/"))},
        AboutCase{"nimbra",
                  [](IProgramLauncher& l) { return std::make_unique<nimbra::TAboutForm>(l); },
                  QStringLiteral("Nimbra "), QSize(291, 198), 13,
                  QUrl(QStringLiteral("https://www.orvane.example/nimbra/"))}),
    caseName<AboutCase>);

} // namespace
