// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileOpenDialog.h"

#include <QStringList>

class QtFileOpenDialog final : public IFileOpenDialog
{
public:
    QString openFile(QWidget* owner, const QString& filter, const QString& folder) override;

    // The "caption|pattern|..." filter as the name filters of a QFileDialog.
    // Each caption is kept as the user reads it; the patterns follow in the
    // trailing parentheses that the dialog hides.
    static QStringList nameFilters(const QString& filter);
};
