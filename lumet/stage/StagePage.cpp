// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/stage/StagePage.h"

#include "shared/Errors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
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

QString FillTranslucentStagePage(const QString& templateText, const QString& movieFile, int width,
                                 int height)
{
    // The body's backdrop goes with its attribute; any other mention of the
    // backdrop is left empty.
    static const QRegularExpression backdropAttribute(
        QStringLiteral("\\s+background\\s*=\\s*(\"flashbg\\.jpg\"|'flashbg\\.jpg'|flashbg\\.jpg)"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = templateText;
    text.remove(backdropAttribute);
    QString page = FillStagePage(text, QString(), movieFile, width, height);
    // Last in the head, so that it wins over the template's own styles.
    const QString transparent =
        QStringLiteral("<style>html,body{background:transparent none !important;}</style>");
    const qsizetype head = page.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
    page.insert(head < 0 ? 0 : head, transparent);
    return page;
}
