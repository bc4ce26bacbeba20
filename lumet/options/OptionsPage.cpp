// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionsPage.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QSvgRenderer>
#include <QWidget>

namespace lumet {

void ShowAsUsable(QWidget* box, bool usable)
{
    QPalette palette = box->palette();
    const QPalette standard = box->style()->standardPalette();
    const QColor colour =
        usable ? standard.color(QPalette::Base) : standard.color(QPalette::Button);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    box->setPalette(palette);
}

QPixmap RenderOptionsPicture(const QString& name, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/options/images/%1.svg").arg(name));
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace lumet
