// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

class IMessageBox;

// The message of the exception now being handled; call it only inside a
// catch block.
QString CurrentExceptionMessage();

// How a program shows an error. With no caption: the plain message box
// (titled with the application's name, no icon) with the message as it is.
// With one: a box under that caption with the error icon, the message ending
// in a full stop.
struct ErrorBoxStyle
{
    QString caption;
};

// The text of the error box: the message with a full stop added when it does
// not end with one already.
QString ErrorBoxText(const QString& message);

// Shows `message` in `box` over `owner` in the given style; with no box, on
// stderr in the text the box would have shown.
void ReportError(IMessageBox* box, QWidget* owner, const ErrorBoxStyle& style,
                 const QString& message);

// The application object of both programs, named `name` and running on when
// its last window closes (each program decides itself when to end). An
// exception that escapes an event handler is shown in the error box, and the
// program carries on with the next event: the handler that raised it is
// abandoned, nothing else.
class ProgramApplication : public QApplication
{
    Q_OBJECT

public:
    ProgramApplication(int& argc, char** argv, const QString& name, ErrorBoxStyle errorStyle);

    // Where errors are shown; until it is set they go to stderr.
    void setErrorBox(IMessageBox* box) { m_errorBox = box; }
    // Shows the exception now being handled (call inside a catch block).
    void showCurrentException();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    IMessageBox* m_errorBox = nullptr;
    ErrorBoxStyle m_errorStyle;
};
