// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportedMenu.h"

#include "DesktopSession.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

std::optional<QString> gdbusCall(const SessionToolRunner& runTool, const QString& dest,
                                 const QString& path, const QString& method,
                                 const QStringList& args)
{
    QByteArray out;
    QStringList call{QStringLiteral("call"),
                     QStringLiteral("--session"),
                     QStringLiteral("--dest"),
                     dest,
                     QStringLiteral("--object-path"),
                     path,
                     QStringLiteral("--method"),
                     method,
                     QStringLiteral("--")};
    if (runTool(QStringLiteral("gdbus"), call + args, &out) != 0)
        return std::nullopt;
    return QString::fromUtf8(out);
}

} // namespace

std::optional<std::vector<ExportedMenuItem>> readExportedMenu(DesktopSession& desktop)
{
    return readExportedMenu([&](const QString& program, const QStringList& args, QByteArray* out) {
        return desktop.runTool(program, args, out, 10000);
    });
}

std::optional<std::vector<ExportedMenuItem>> readExportedMenu(const SessionToolRunner& runTool)
{
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties.Get");
    const auto items = gdbusCall(runTool, QStringLiteral("org.kde.StatusNotifierWatcher"),
                                 QStringLiteral("/StatusNotifierWatcher"), properties,
                                 {QStringLiteral("org.kde.StatusNotifierWatcher"),
                                  QStringLiteral("RegisteredStatusNotifierItems")});
    // (<['org.kde.StatusNotifierItem-123-1/StatusNotifierItem']>,), a
    // unique name (':1.29/StatusNotifierItem'), or name and path joined by
    // an '@' (':1.22@/StatusNotifierItem', GNOME's tray extension).
    const QRegularExpressionMatch item = QRegularExpression(QStringLiteral("'([^'/@]+)@?(/[^']*)'"))
                                             .match(items.value_or(QString()));
    if (!item.hasMatch())
        return std::nullopt;
    const QString service = item.captured(1);
    const auto menuPath =
        gdbusCall(runTool, service, item.captured(2), properties,
                  {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
    const QRegularExpressionMatch path = QRegularExpression(QStringLiteral("objectpath '([^']+)'"))
                                             .match(menuPath.value_or(QString()));
    if (!path.hasMatch() || path.captured(1) == QLatin1String("/NO_DBUSMENU"))
        return std::nullopt;
    auto layout = gdbusCall(runTool, service, path.captured(1),
                            QStringLiteral("com.canonical.dbusmenu.GetLayout"),
                            {QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("[]")});
    if (!layout)
        return std::nullopt;

    // (uint32 rev, (0, {props}, [<(id, {props}, [children])>, ...])): the
    // pictures are dropped first, then each item's properties are read with
    // the depth its brackets give.
    QString text = *layout;
    text.remove(QRegularExpression(QStringLiteral("'icon-data': <\\[[^\\]]*\\]>,?")));
    static const QRegularExpression itemStart(QStringLiteral("\\((\\d+), \\{([^{}]*)\\}"));
    static const QRegularExpression label(QStringLiteral("'label': <'((?:[^'\\\\]|\\\\.)*)'>"));
    static const QRegularExpression enabled(QStringLiteral("'enabled': <(true|false)>"));
    std::vector<ExportedMenuItem> result;
    int depth = 0;
    qsizetype at = 0;
    bool root = true;
    for (auto it = itemStart.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (; at < m.capturedStart(); ++at) {
            if (text[at] == QLatin1Char('['))
                ++depth;
            else if (text[at] == QLatin1Char(']'))
                --depth;
        }
        if (root) { // the menu itself
            root = false;
            continue;
        }
        ExportedMenuItem entry;
        entry.label = label.match(m.captured(2)).captured(1);
        entry.enabled = enabled.match(m.captured(2)).captured(1) != QLatin1String("false");
        entry.depth = depth - 1;
        result.push_back(entry);
    }
    return result;
}
