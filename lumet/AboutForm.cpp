// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutForm.h"

#include "ImageList.h"

namespace lumet {

namespace {

AboutBoxContent lumetContent()
{
    AboutBoxContent content;
    content.productName = QStringLiteral("Lumet");
    content.size = QSize(265, 195);
    content.makerAddress = TAboutForm::makerAddress();
    content.icon = ImageList::programPixmap(48);
    return content;
}

} // namespace

TAboutForm::TAboutForm(IProgramLauncher& launcher, QWidget* parent)
    : AboutBox(lumetContent(), launcher, parent)
{
}

QUrl TAboutForm::makerAddress()
{
    return QUrl(QStringLiteral("https://www.orvane.example/lumet/"));
}

} // namespace lumet
