// SPDX-License-Identifier: GPL-3.0-or-later
#include "nimbra/ShockwaveFlash.h"
#include "nimbra/ShockwaveFlashLibrary.h"
#include "platform/web/WebEngineEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

std::unique_ptr<TShockwaveFlash> LoadShockwaveFlash(QWidget* parent, QString* error)
{
    return LoadShockwaveFlashFrom(QCoreApplication::applicationDirPath() + QLatin1Char('/'), parent,
                                  error);
}

// Opened once and never closed: the web engine it starts cannot be unloaded.
std::unique_ptr<TShockwaveFlash> LoadShockwaveFlashFrom(const QString& folder, QWidget* parent,
                                                        QString* error)
{
    static QLibrary* library = nullptr;
    static CreateShockwaveFlashFn create = nullptr;
    if (!create) {
        // Before the engine's own start-up code runs, which happens as the
        // library is opened.
        shareOpenGLContextsLate();
        if (!library)
            library = new QLibrary(folder + QLatin1String(kShockwaveFlashLibrary));
        if (library->load())
            create = reinterpret_cast<CreateShockwaveFlashFn>(
                library->resolve(kCreateShockwaveFlashSymbol));
    }
    if (!create) {
        if (error)
            *error = QCoreApplication::translate("Nimbra", "The movie player is not available");
        return nullptr;
    }
    const QByteArray webDir = (folder + QStringLiteral("web/")).toUtf8();
    return std::unique_ptr<TShockwaveFlash>(create(parent, webDir.constData()));
}
