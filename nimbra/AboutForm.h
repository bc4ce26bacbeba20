// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QUrl>

#include <memory>

class IProgramLauncher;
namespace Ui {
class TAboutForm;
}

// The screen saver's About box: product name, version, icon and the maker's
// web address.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(IProgramLauncher& launcher, QWidget* parent = nullptr);
    ~TAboutForm() override;

    static QUrl makerAddress();

    // The link label: opens the maker's address in the browser; whether that
    // worked is not examined.
    void Label5Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TAboutForm> m_ui;
    IProgramLauncher& m_launcher;
};
