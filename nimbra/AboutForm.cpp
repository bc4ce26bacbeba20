// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutForm.h"

#include <QPainter>
#include <QSvgRenderer>

// Compiled into a static library: its resources are registered only when
// asked for, and the macro must stand outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(nimbra);
}

namespace nimbra {

namespace {

// The icon the desktop entry shows, drawn at `size` pixels.
QPixmap programPixmap(int size)
{
    initResources();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/nimbra/nimbra.svg"));
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

AboutBoxContent nimbraContent()
{
    AboutBoxContent content;
    content.productName = QStringLiteral("Nimbra ");
    content.size = QSize(291, 198);
    content.nameFontPixels = 13;
    content.makerAddress = TAboutForm::makerAddress();
    content.icon = programPixmap(48);
    return content;
}

} // namespace

TAboutForm::TAboutForm(IProgramLauncher& launcher, QWidget* parent)
    : AboutBox(nimbraContent(), launcher, parent)
{
}

QUrl TAboutForm::makerAddress()
{
    return QUrl(QStringLiteral("https://www.orvane.example/nimbra/"));
}

} // namespace nimbra
