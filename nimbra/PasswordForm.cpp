// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordForm.h"

#include "shared/ui/DialogPlacement.h"
#include "ui_PasswordForm.h"

namespace nimbra {

// Shows the password dialog and reports through its result code which button closed it. It neither
// compares nor stores what is typed; Edit1 and Edit2 hand the fields to the caller.
TPasswordForm::TPasswordForm(QWidget* parent)
    : QDialog(parent, DialogWindowFlags()), m_ui(std::make_unique<Ui::TPasswordForm>())
{
    m_ui->setupUi(this);
    connect(m_ui->ButtonClear, &QPushButton::clicked, this, [this] { done(ClearResult); });
    connect(m_ui->ButtonOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_ui->ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

TPasswordForm::~TPasswordForm() = default;

QLineEdit* TPasswordForm::Edit1() const
{
    return m_ui->Edit1;
}
QLineEdit* TPasswordForm::Edit2() const
{
    return m_ui->Edit2;
}

void TPasswordForm::showEvent(QShowEvent* event)
{
    CentreOnScreen(this);
    // Set at every showing, since a reused dialog may have left the focus elsewhere.
    m_ui->Edit1->setFocus();
    QDialog::showEvent(event);
}

} // namespace nimbra
