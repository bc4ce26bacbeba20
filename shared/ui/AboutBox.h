// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QSize>
#include <QUrl>

#include <memory>

class IProgramLauncher;
namespace Ui {
class AboutBox;
}

// What one program's About box shows; the rest (title "About", the version,
// the frame, the OK button) is the same for both.
struct AboutBoxContent
{
    QString productName;
    // The box has this one size.
    QSize size;
    // Pixel size of the name and version; 0 keeps the dialog's font.
    int nameFontPixels = 0;
    QUrl makerAddress;
    QPixmap icon;
};

// The About box both programs show: product name, version, icon and the
// maker's web address, centred on the desktop, closed by OK with result 1.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    AboutBox(AboutBoxContent content, IProgramLauncher& launcher, QWidget* parent = nullptr);
    ~AboutBox() override;

    // The link label: opens the maker's address in the browser; whether that
    // worked is not examined.
    void Label5Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::AboutBox> m_ui;
    IProgramLauncher& m_launcher;
    QUrl m_makerAddress;
};
