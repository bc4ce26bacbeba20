// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramApplication.h"

#include "platform/MessageBox.h"
#include "shared/Errors.h"

#include <exception>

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

QString ErrorBoxText(const QString& message)
{
    if (message.endsWith(QLatin1Char('.')))
        return message;
    return message + QLatin1Char('.');
}

void ReportError(IMessageBox* box, QWidget* owner, const ErrorBoxStyle& style,
                 const QString& message)
{
    const bool plain = style.caption.isEmpty();
    const QString text = plain ? message : ErrorBoxText(message);
    if (!box)
        qWarning("%s", qPrintable(text));
    else if (plain)
        box->showMessage(owner, text);
    else
        box->showBox(owner, style.caption, text, IMessageBox::Icon::Error);
}

ProgramApplication::ProgramApplication(int& argc, char** argv, const QString& name,
                                       ErrorBoxStyle errorStyle)
    : QApplication(argc, argv), m_errorStyle(std::move(errorStyle))
{
    // The name titles the plain message box. (A display name would also be
    // appended to every window title, and the About boxes are titled "About"
    // alone.)
    setApplicationName(name);
    setQuitOnLastWindowClosed(false);
}

void ProgramApplication::showCurrentException()
{
    ReportError(m_errorBox, activeModalWidget(), m_errorStyle, CurrentExceptionMessage());
}

bool ProgramApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
        return false;
    }
}
