// SPDX-License-Identifier: GPL-3.0-or-later
#include "nimbra/ShockwaveFlash.h"
#include "nimbra/ShockwaveFlashLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

// Opened once and never closed: the web engine it starts cannot be unloaded.
std::unique_ptr<TShockwaveFlash> LoadShockwaveFlash(QWidget* parent, QString* error)
{
    static QLibrary* library = nullptr;
    static CreateShockwaveFlashFn create = nullptr;
    const QString programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (!create) {
        if (!library)
            library = new QLibrary(programDir + QLatin1String(kShockwaveFlashLibrary));
        if (library->load())
            create = reinterpret_cast<CreateShockwaveFlashFn>(
                library->resolve(kCreateShockwaveFlashSymbol));
    }
    if (!create) {
        if (error)
            *error = QCoreApplication::translate("Nimbra", "The movie player is not available");
        return nullptr;
    }
    const QByteArray webDir = (programDir + QStringLiteral("web/")).toUtf8();
    return std::unique_ptr<TShockwaveFlash>(create(parent, webDir.constData()));
}
