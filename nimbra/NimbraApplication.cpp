// SPDX-License-Identifier: GPL-3.0-or-later
#include "NimbraApplication.h"

#include "shared/Errors.h"

#include <exception>

// Keeps the program running when an event handler throws. notify catches the exception and calls
// showCurrentError while it is still being handled; CurrentErrorMessage then rethrows it to find
// its type, and the text goes to the error box or stderr.
QString CurrentErrorMessage()
{
    try {
        // With no exception being handled, a bare throw ends the program through std::terminate.
        throw;
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString ErrorBoxText(const QString& message)
{
    if (message.endsWith(QLatin1Char('.')))
        return message;
    return message + QLatin1Char('.');
}

void ShowErrorBox(IMessageBox& messages, QWidget* owner, const QString& message)
{
    messages.showBox(owner, QStringLiteral("Nimbra"), ErrorBoxText(message),
                     IMessageBox::Icon::Error);
}

NimbraApplication::NimbraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void NimbraApplication::showCurrentError()
{
    const QString message = CurrentErrorMessage();
    if (m_errorBox)
        ShowErrorBox(*m_errorBox, activeModalWidget(), message);
    else
        qWarning("%s", qPrintable(ErrorBoxText(message)));
}

bool NimbraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentError();
        // The event is reported as not handled.
        return false;
    }
}
