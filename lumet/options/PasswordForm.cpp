// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordForm.h"

#include "DialogKeys.h"
#include "ui_PasswordForm.h"

namespace lumet {

// Each button closes the dialog with its own result code, and the typed texts stay in the boxes
// for the caller to read; nothing here compares the two entries.
TPasswordForm::TPasswordForm(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TPasswordForm>())
{
    m_ui->setupUi(this);
    setFixedSize(339, 166);
    connect(m_ui->ButtonClear, &QPushButton::clicked, this, [this] { done(ResultClear); });
    connect(m_ui->ButtonOk, &QPushButton::clicked, this, [this] { done(ResultOk); });
    connect(m_ui->ButtonCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
}

TPasswordForm::~TPasswordForm() = default;

void TPasswordForm::clearEntries()
{
    m_ui->Edit1->clear();
    m_ui->Edit2->clear();
    m_ui->Edit1->setFocus();
}

QString TPasswordForm::password() const
{
    return m_ui->Edit1->text();
}

QString TPasswordForm::retyped() const
{
    return m_ui->Edit2->text();
}

void TPasswordForm::reject()
{
    // QDialog::reject() would end with 0, which is not one of the Result values.
    done(ResultCancel);
}

void TPasswordForm::keyPressEvent(QKeyEvent* event)
{
    // QDialog turns Escape into reject(), so ignoreClosingKey sees each key first.
    if (!ignoreClosingKey(event))
        QDialog::keyPressEvent(event);
}

} // namespace lumet
