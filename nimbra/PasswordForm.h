// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;

namespace nimbra {

namespace Ui {
class TPasswordForm;
}

// The two password boxes. The settings dialog empties them before each
// opening and stores what they hold; the form itself reads and writes
// nothing. Results: 1 OK, 2 Cancel or the close box, 6 "Clear".
class TPasswordForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ClearResult = 6;

    explicit TPasswordForm(QWidget* parent = nullptr);
    ~TPasswordForm() override;

    QLineEdit* Edit1() const;
    QLineEdit* Edit2() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TPasswordForm> m_ui;
};

} // namespace nimbra
