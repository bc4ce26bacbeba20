// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

class IMessageBox;

// The message of the exception now being handled; call it only inside a
// catch block.
QString CurrentExceptionMessage();

// The application object. An exception that escapes an event handler is
// shown in a plain box with its message, and the program carries on with the
// next event: the handler that raised it is abandoned, nothing else.
class LumetApplication : public QApplication
{
    Q_OBJECT

public:
    LumetApplication(int& argc, char** argv);

    // Where errors are shown; until it is set they go to stderr.
    void setErrorBox(IMessageBox* box) { m_errorBox = box; }
    // Shows the exception now being handled (call inside a catch block).
    void showCurrentException();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    IMessageBox* m_errorBox = nullptr;
};
