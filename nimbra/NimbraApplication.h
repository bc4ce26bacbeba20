// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MessageBox.h"

#include <QApplication>

// The message of the exception now being handled; call only inside a catch
// block.
QString CurrentErrorMessage();

// The text of the error box: the message with a full stop added when it does
// not end with one already.
QString ErrorBoxText(const QString& message);

// The error box: caption "Nimbra", the error icon, one OK button.
void ShowErrorBox(IMessageBox& messages, QWidget* owner, const QString& message);

// The application object. An exception that escapes an event handler is shown
// in the error box, and the program carries on with the next event.
class NimbraApplication : public QApplication
{
    Q_OBJECT

public:
    NimbraApplication(int& argc, char** argv);

    // Where errors are shown; until it is set they go to stderr.
    void setErrorBox(IMessageBox* box) { m_errorBox = box; }
    // Shows the exception now being handled (call inside a catch block).
    void showCurrentError();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    IMessageBox* m_errorBox = nullptr;
};
