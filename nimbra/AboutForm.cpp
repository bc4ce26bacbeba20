// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutForm.h"

#include "DialogPlacement.h"
#include "platform/ProgramLauncher.h"
#include "ui_AboutForm.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

// Compiled into a static library: its resources are registered only when
// asked for, and the macro must stand outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(nimbra);
}

namespace {

// The icon the desktop entry shows, drawn at `size` pixels.
QPixmap programPixmap(int size)
{
    initResources();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/nimbra/nimbra.svg"));
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

TAboutForm::TAboutForm(IProgramLauncher& launcher, QWidget* parent)
    : QDialog(parent, DialogWindowFlags()), m_ui(std::make_unique<Ui::TAboutForm>()),
      m_launcher(launcher)
{
    m_ui->setupUi(this);
    m_ui->ProgramIcon->setPixmap(programPixmap(48));
    m_ui->Label5->setText(makerAddress().toString());
    m_ui->Label5->installEventFilter(this);
    connect(m_ui->OKButton, &QPushButton::clicked, this, [this] { done(1); });
}

TAboutForm::~TAboutForm() = default;

QUrl TAboutForm::makerAddress()
{
    return QUrl(QStringLiteral("https://www.orvane.example/nimbra/"));
}

void TAboutForm::Label5Click()
{
    m_launcher.openUrl(makerAddress());
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->Label5 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_ui->Label5->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        Label5Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::showEvent(QShowEvent* event)
{
    CentreOnScreen(this);
    QDialog::showEvent(event);
}
