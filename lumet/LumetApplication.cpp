// SPDX-License-Identifier: GPL-3.0-or-later
#include "LumetApplication.h"

#include "platform/MessageBox.h"
#include "shared/Errors.h"

#include <exception>

// Turns exceptions that escape event handlers into messages: notify() catches them, and
// showCurrentException() rethrows through this function to sort them by type, then reports the
// text.
QString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

LumetApplication::LumetApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void LumetApplication::showCurrentException()
{
    const QString message = CurrentExceptionMessage();
    // The active modal widget is the parent, so the box belongs to an open dialog.
    if (m_errorBox)
        m_errorBox->showMessage(activeModalWidget(), message);
    else
        qWarning("%s", qPrintable(message));
}

bool LumetApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
        // The event counts as not handled.
        return false;
    }
}
