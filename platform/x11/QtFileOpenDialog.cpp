// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtFileOpenDialog.h"

#include <QDir>
#include <QFileDialog>

namespace {

// Extension patterns ignore letter case, as they do where the patterns come
// from; "*.*" means every file, also one without a dot in its name.
QString filePattern(const QString& pattern)
{
    const QString trimmed = pattern.trimmed();
    if (trimmed == QLatin1String("*.*"))
        return QStringLiteral("*");
    QString result;
    for (const QChar c : trimmed) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            result += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            result += c;
    }
    return result;
}

} // namespace

QStringList QtFileOpenDialog::nameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns.append(filePattern(pattern));
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return filters;
}

QString QtFileOpenDialog::openFile(QWidget* owner, const QString& filter, const QString& folder)
{
    QFileDialog dialog(owner);
    // Modal to its owner alone: the tray icon stays usable.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(nameFilters(filter));
    if (!folder.isEmpty() && QDir(folder).exists())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
