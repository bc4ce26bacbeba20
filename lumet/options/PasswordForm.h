// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

namespace lumet {

namespace Ui {
class TPasswordForm;
}

// The password dialog of the screen-saver page: two boxes and three buttons
// that end it with 6 ("Clear"), 1 ("OK") or 2 ("Cancel", also the close box).
// What the result means is the caller's business.
class TPasswordForm : public QDialog
{
    Q_OBJECT

public:
    enum Result
    {
        ResultOk = 1,
        ResultCancel = 2,
        ResultClear = 6,
    };

    explicit TPasswordForm(QWidget* parent = nullptr);
    ~TPasswordForm() override;

    Ui::TPasswordForm& ui() { return *m_ui; }
    // Empties both boxes: the stored password is never shown.
    void clearEntries();
    QString password() const;
    QString retyped() const;

public Q_SLOTS:
    // The close box and anything else that rejects the dialog give "Cancel".
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TPasswordForm> m_ui;
};

} // namespace lumet
