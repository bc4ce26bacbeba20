// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutBox.h"

#include "DialogPlacement.h"
#include "platform/ProgramLauncher.h"
#include "ui_AboutBox.h"

#include <QMouseEvent>

AboutBox::AboutBox(AboutBoxContent content, IProgramLauncher& launcher, QWidget* parent)
    : QDialog(parent, DialogWindowFlags()), m_ui(std::make_unique<Ui::AboutBox>()),
      m_launcher(launcher), m_makerAddress(std::move(content.makerAddress))
{
    m_ui->setupUi(this);
    setFixedSize(content.size);
    m_ui->ProductName->setText(content.productName);
    if (content.nameFontPixels > 0) {
        const QString style =
            QStringLiteral("color: navy; font-size: %1px;").arg(content.nameFontPixels);
        m_ui->ProductName->setStyleSheet(style);
        m_ui->Version->setStyleSheet(style);
    }
    m_ui->ProgramIcon->setPixmap(content.icon);
    m_ui->Label5->setText(m_makerAddress.toString());
    m_ui->Label5->installEventFilter(this);
    connect(m_ui->OKButton, &QPushButton::clicked, this, [this] { done(1); });
}

AboutBox::~AboutBox() = default;

void AboutBox::Label5Click()
{
    m_launcher.openUrl(m_makerAddress);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->Label5 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_ui->Label5->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        Label5Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutBox::showEvent(QShowEvent* event)
{
    // Centred on the desktop, not on the (often hidden) window that owns it.
    CentreOnScreen(this);
    QDialog::showEvent(event);
}
