// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageList.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

// Renders SVG resources into square pixmaps on a transparent ground. The constructor draws the
// menu pictures once and icon() serves them from the list, while the program's pictures are drawn
// again at each call.
QPixmap render(const QString& resource, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(resource);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

// The order must match ImageList::Index, because icon() looks up by position: Options (7) yields
// "menu07-options".
const char* const kMenuPictures[ImageList::Count] = {
    "menu00-about",       "menu01-lumet", "menu02-folder",     "menu03-show",
    "menu04-screensaver", "menu05-timer", "menu06-datetime",   "menu07-options",
    "menu08-exit",        "menu09-file",  "menu10-selectfile", "menu11-checkedfile",
};

} // namespace

// The pictures are compiled into a static library; its resources are only
// registered when asked for.
static void initResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, so this function stays outside the
    // anonymous one.
    Q_INIT_RESOURCE(lumet);
}

ImageList::ImageList()
{
    initResources();
    for (const char* name : kMenuPictures) {
        QIcon icon;
        icon.addPixmap(
            render(QStringLiteral(":/lumet/images/%1.svg").arg(QLatin1String(name)), 16));
        m_icons.append(icon);
    }
}

QIcon ImageList::icon(int index) const
{
    return m_icons.value(index);
}

QPixmap ImageList::programPixmap(int size)
{
    // Being static, this can run before an ImageList exists, so it registers the resources itself.
    initResources();
    return render(QStringLiteral(":/lumet/images/lumet.svg"), size);
}

QIcon ImageList::programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(programPixmap(size));
    return icon;
}
