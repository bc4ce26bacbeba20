// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/stage/StagePage.h"

#include "shared/Errors.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <array>
#include <utility>

namespace {

const QString kResourceType = QStringLiteral(":/HTM");
const QString kResourceName = QStringLiteral("SHOWFLASHHTML");

} // namespace

// The template is compiled into a static library; its resources are only
// registered when asked for.
static void initStageResources()
{
    Q_INIT_RESOURCE(stage);
}

QString LoadStageTemplate()
{
    initStageResources();
    const QStringList names = QDir(kResourceType).entryList(QDir::Files);
    for (const QString& name : names) {
        if (name.compare(kResourceName, Qt::CaseInsensitive) != 0)
            continue;
        QFile file(kResourceType + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    throw EFOpenError(kResourceName);
}

QString FileUrlForAttribute(const QString& path)
{
    // FullyEncoded leaves "'" and "&" (both legal in a URL) as they are;
    // the HTML escaping below takes care of them.
    QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    url = url.toHtmlEscaped();
    url.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return url;
}

QString FillStagePage(const QString& templateText, const QString& backdropFile,
                      const QString& movieFile, int width, int height)
{
    const std::array<std::pair<QString, QString>, 4> placeholders{{
        {QStringLiteral("flashbg.jpg"), FileUrlForAttribute(backdropFile)},
        {QStringLiteral("iniflash.swf"), FileUrlForAttribute(movieFile)},
        {QStringLiteral("nWidth"), QString::number(width)},
        {QStringLiteral("nHeight"), QString::number(height)},
    }};
    QString page;
    page.reserve(templateText.size() + 512);
    qsizetype i = 0;
    while (i < templateText.size()) {
        bool replaced = false;
        for (const auto& [marker, value] : placeholders) {
            if (QStringView(templateText).mid(i).startsWith(marker)) {
                page += value;
                i += marker.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            page += templateText.at(i++);
    }
    return page;
}
