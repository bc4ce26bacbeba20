// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionsForm.h"

#include "DialogKeys.h"
#include "LumetPage.h"
#include "SaverPage.h"
#include "TimerPage.h"
#include "platform/MessageBox.h"
#include "shared/Errors.h"
#include "shared/Settings.h"
#include "ui_OptionsForm.h"

#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>

// The pictures are compiled into a static library; its resources are only
// registered when asked for.
static void initOptionsResources()
{
    // Q_INIT_RESOURCE may not be used inside a namespace, so this function stands at file scope,
    // ahead of the unnamed namespace below.
    Q_INIT_RESOURCE(options);
}

namespace lumet {

namespace {

constexpr int kEntryHeight = 20;

// The movie and character lists: rows of 20 pixels, the list's one image at
// 2, 2 and the name beside it, centred in the row's height.
class ListEntryDelegate final : public QStyledItemDelegate
{
public:
    ListEntryDelegate(QIcon image, QObject* parent)
        : QStyledItemDelegate(parent), m_image(std::move(image))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        painter->save();
        painter->fillRect(option.rect, option.palette.brush(group, selected ? QPalette::Highlight
                                                                            : QPalette::Base));
        const QRect rect = option.rect;
        m_image.paint(painter,
                      QRect(rect.left() + 2, rect.top() + 2, kOptionsImageSize, kOptionsImageSize));
        const QFontMetrics metrics(option.font);
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const int top = rect.top() + (kEntryHeight - metrics.height()) / 2;
        painter->drawText(QPoint(rect.left() + kOptionsImageSize + 4, top + metrics.ascent()),
                          index.data(Qt::DisplayRole).toString());
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter,
                                                  option.widget);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics metrics(option.font);
        return {kOptionsImageSize + 4 +
                    metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
                kEntryHeight};
    }

private:
    QIcon m_image;
};

} // namespace

TOptionsForm::TOptionsForm(OptionsFormServices services, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TOptionsForm>()), m_services(std::move(services)),
      m_pageContext{*m_ui,
                    m_services,
                    *this,
                    m_dataDir,
                    [this](const QString& message) { report(message); },
                    [this](const std::function<void()>& step) { return runStep(step); }}
{
    initOptionsResources();
    m_ui->setupUi(this);
    setFixedSize(417, 387);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // ImageList1: the one picture before every entry of both lists.
    QIcon entryImage;
    entryImage.addPixmap(RenderOptionsPicture(QStringLiteral("menu09-file"), kOptionsImageSize));
    for (QListWidget* list : {m_ui->ListBoxLumets, m_ui->ListBoxSavers}) {
        list->setItemDelegate(new ListEntryDelegate(entryImage, list));
        list->setUniformItemSizes(true);
    }

    // The speed buttons' pictures.
    const auto picture = [this](QToolButton* button, QStyle::StandardPixmap pixmap) {
        button->setIcon(style()->standardIcon(pixmap));
    };
    picture(m_ui->ButtonAddScreenFile, QStyle::SP_FileIcon);
    picture(m_ui->ButtonAddScreenDir, QStyle::SP_DirIcon);
    picture(m_ui->SpeedRemoveScreenFile, QStyle::SP_DialogDiscardButton);
    picture(m_ui->ButtonClearScreen, QStyle::SP_TrashIcon);
    picture(m_ui->ButtonPlayClockDing, QStyle::SP_MediaPlay);
    picture(m_ui->ButtonPlayClockRing, QStyle::SP_MediaPlay);
    picture(m_ui->ButtonOpenClockMusic, QStyle::SP_DialogOpenButton);
    picture(m_ui->ButtonTaskAdd, QStyle::SP_FileDialogNewFolder);
    picture(m_ui->ButtonTaskDelete, QStyle::SP_DialogDiscardButton);
    picture(m_ui->ButtonTaskModify, QStyle::SP_FileDialogDetailedView);
    picture(m_ui->ButtonTaskActive, QStyle::SP_DialogApplyButton);

    m_lumetPage = std::make_unique<LumetPage>(m_pageContext);
    m_saverPage = std::make_unique<SaverPage>(m_pageContext);
    m_clockPage = std::make_unique<ClockPage>(m_pageContext);
    m_timerPage = std::make_unique<TimerPage>(m_pageContext);

    connectHandlers();
    FormCreate();
}

// Defined here because deleting what the unique_ptr members hold needs the complete types, which
// this file includes.
TOptionsForm::~TOptionsForm() = default;

QString TOptionsForm::musicFileFilter()
{
    // Captions and patterns alternate, divided by "|"; several patterns for one caption are
    // divided by ";".
    return QStringLiteral("wave files and mp3 files(*.wav;*.mp3)|*.wav;*.mp3|any files(*.*)|*.*");
}

QString TOptionsForm::movieFileFilter()
{
    return QStringLiteral("swf Files(*.swf)|*.swf|Any Files(*.*)|*.*");
}

QString TOptionsForm::selectItemMessage()
{
    return QStringLiteral("Please select a item first.");
}

QString TOptionsForm::passwordMismatchMessage()
{
    return QStringLiteral("Your password entries did not match.");
}

void TOptionsForm::connectHandlers()
{
    connect(m_ui->OkButton, &QPushButton::clicked, this, &TOptionsForm::OkButtonClick);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, [this] { done(ResultCancel); });

    connect(m_ui->CheckBoxCorrectTime, &QCheckBox::toggled, this,
            &TOptionsForm::CheckBoxCorrectTimeClick);
    connect(m_ui->ButtonPlayClockDing, &QToolButton::clicked, this,
            &TOptionsForm::ButtonPlayClockDingClick);
    connect(m_ui->ButtonPlayClockRing, &QToolButton::clicked, this,
            &TOptionsForm::ButtonPlayClockRingClick);
    connect(m_ui->ButtonOpenClockMusic, &QToolButton::clicked, this,
            &TOptionsForm::ButtonOpenClockMusicClick);
    connect(m_ui->ListBoxLumets, &QListWidget::itemDoubleClicked, this,
            &TOptionsForm::ListBoxLumetsDblClick);

    connect(m_ui->RadioPlayCount1, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RadioPlayCount1Click();
    });
    connect(m_ui->RadioPlayCount2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RadioPlayCount2Click();
    });
    connect(m_ui->ButtonAddScreenFile, &QToolButton::clicked, this,
            &TOptionsForm::ButtonAddScreenFileClick);
    connect(m_ui->ButtonAddScreenDir, &QToolButton::clicked, this,
            &TOptionsForm::ButtonAddScreenDirClick);
    connect(m_ui->SpeedRemoveScreenFile, &QToolButton::clicked, this,
            &TOptionsForm::SpeedRemoveScreenFileClick);
    connect(m_ui->ButtonClearScreen, &QToolButton::clicked, this,
            &TOptionsForm::ButtonClearScreenClick);
    connect(m_ui->ListBoxSavers, &QListWidget::itemDoubleClicked, this,
            &TOptionsForm::ListBoxSaversDblClick);
    connect(m_ui->ListBoxSavers, &QListWidget::currentRowChanged, this,
            [this](int row) { m_saverPage->selectMovie(row); });
    connect(m_ui->ButtonPassword, &QPushButton::clicked, this, &TOptionsForm::ButtonPasswordClick);

    connect(m_ui->ButtonTaskAdd, &QToolButton::clicked, this, &TOptionsForm::ButtonTaskAddClick);
    connect(m_ui->ButtonTaskDelete, &QToolButton::clicked, this,
            &TOptionsForm::ButtonTaskDeleteClick);
    connect(m_ui->ButtonTaskModify, &QToolButton::clicked, this,
            &TOptionsForm::ButtonTaskModifyClick);
    connect(m_ui->ButtonTaskActive, &QToolButton::clicked, this,
            &TOptionsForm::ButtonTaskActiveClick);
}

// With no message box the text is dropped, and callers go on as if it had been shown.
void TOptionsForm::report(const QString& message)
{
    if (m_services.messages)
        m_services.messages->showMessage(this, message);
}

bool TOptionsForm::runStep(const std::function<void()>& step)
{
    return Settings::ReadReporting(step, [this](const QString& message) { report(message); });
}

void TOptionsForm::reject()
{
    // QDialog calls reject() when the window is closed from its title bar; this override makes
    // that give the same result code as the Cancel button.
    done(ResultCancel);
}

void TOptionsForm::keyPressEvent(QKeyEvent* event)
{
    // A swallowed key must not reach QDialog, whose own handler would close the dialog on Escape
    // or press a default button on Enter.
    if (!ignoreClosingKey(event))
        QDialog::keyPressEvent(event);
}

void TOptionsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Filling the pages then would throw away edits in progress, so only a show by the
    // program goes on.
    if (event->spontaneous())
        return;
    // Centres on the area left free by panels. On a free area of 1920 x 1080 at 0, 0 the centre is
    // 959, 539; the 417 x 387 dialog's own is 208, 193, so it moves to 751, 346.
    if (QScreen* desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
    FormActivate();
}

// --- Creation and filling ---

void TOptionsForm::FormCreate()
{
    m_dataDir = m_services.dataDir;
    if (!m_dataDir.isEmpty() && !m_dataDir.endsWith(QLatin1Char('/')))
        m_dataDir += QLatin1Char('/');
    m_timerPage->clearTaskLines();
    m_clockPage->fillSoundNames();
}

void TOptionsForm::FormActivate()
{
    m_ui->PageControl1->setCurrentIndex(0);
    fillSettings();
    runStep([this] { m_lumetPage->fill(); });
    m_saverPage->fill();
    m_clockPage->fill();
    m_timerPage->fill();
}

void TOptionsForm::fillSettings()
{
    m_lumetPage->loadStartUpValue();
    TRegistry key(m_services.registry);
    key.SetRootKey(RootKey::LocalMachine);
    bool open = false;
    runStep([&] { open = key.OpenKey(SettingsKeys::LumetKey, false); });
    if (!open)
        return; // every page keeps what it held
    // A value of the wrong type is reported with its name; the page then
    // shows that value's default.
    const Settings::ReportingReader settings(key, Settings::Reader::LumetOptions,
                                             [this](const QString& message) { report(message); });
    m_lumetPage->load(settings);
    m_saverPage->load(settings);
    m_clockPage->load(settings);
    m_timerPage->load(settings);
    key.CloseKey();
}

// --- Forwards to the pages ---

void TOptionsForm::setPasswordForm(TPasswordForm* form)
{
    m_saverPage->setPasswordForm(form);
}

void TOptionsForm::setTaskForm(TTaskForm* form)
{
    m_timerPage->setTaskForm(form);
}

void TOptionsForm::setStartTask(bool on)
{
    m_ui->CheckBoxStartTask->setChecked(on);
}

ChimeValues TOptionsForm::chime() const
{
    return m_clockPage->chosen();
}

bool TOptionsForm::startTask() const
{
    return m_ui->CheckBoxStartTask->isChecked();
}

MovieList& TOptionsForm::movies()
{
    return m_saverPage->movies();
}

const QStringList& TOptionsForm::taskLines() const
{
    return m_timerPage->taskLines();
}

const QList<QIcon>& TOptionsForm::taskImages() const
{
    return m_timerPage->taskImages();
}

int TOptionsForm::rowImage(int row) const
{
    return m_timerPage->rowImage(row);
}

void TOptionsForm::CheckBoxCorrectTimeClick()
{
    m_clockPage->CheckBoxCorrectTimeClick();
}

void TOptionsForm::ButtonPlayClockDingClick()
{
    m_clockPage->ButtonPlayClockDingClick();
}

void TOptionsForm::ButtonPlayClockRingClick()
{
    m_clockPage->ButtonPlayClockRingClick();
}

void TOptionsForm::ButtonOpenClockMusicClick()
{
    m_clockPage->ButtonOpenClockMusicClick();
}

void TOptionsForm::ListBoxLumetsDblClick()
{
    m_lumetPage->ListBoxLumetsDblClick();
}

void TOptionsForm::RadioPlayCount1Click()
{
    m_saverPage->RadioPlayCount1Click();
}

void TOptionsForm::RadioPlayCount2Click()
{
    m_saverPage->RadioPlayCount2Click();
}

void TOptionsForm::ButtonAddScreenFileClick()
{
    m_saverPage->ButtonAddScreenFileClick();
}

void TOptionsForm::ButtonAddScreenDirClick()
{
    m_saverPage->ButtonAddScreenDirClick();
}

void TOptionsForm::SpeedRemoveScreenFileClick()
{
    m_saverPage->SpeedRemoveScreenFileClick();
}

void TOptionsForm::ButtonClearScreenClick()
{
    m_saverPage->ButtonClearScreenClick();
}

void TOptionsForm::ListBoxSaversDblClick()
{
    m_saverPage->ListBoxSaversDblClick();
}

void TOptionsForm::ButtonPasswordClick()
{
    m_saverPage->ButtonPasswordClick();
}

void TOptionsForm::ButtonTaskAddClick()
{
    m_timerPage->ButtonTaskAddClick();
}

void TOptionsForm::ButtonTaskDeleteClick()
{
    m_timerPage->ButtonTaskDeleteClick();
}

void TOptionsForm::ButtonTaskModifyClick()
{
    m_timerPage->ButtonTaskModifyClick();
}

void TOptionsForm::ButtonTaskActiveClick()
{
    m_timerPage->ButtonTaskActiveClick();
}

// --- OK ---

void TOptionsForm::OkButtonClick()
{
    // A list file that cannot be written keeps the dialog open with every
    // edit, and the old file stays as it was.
    if (!runStep([this] { m_saverPage->saveMovieList(); }))
        return;
    if (!runStep([this] { m_timerPage->saveTaskLines(); }))
        return;
    runStep([this] { m_lumetPage->saveStartUpValue(); });
    const bool written = runStep([this] {
        TRegistry key(m_services.registry);
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, true))
            return; // the two files are saved all the same
        key.BeginBatch();
        m_lumetPage->save(key);
        m_saverPage->save(key);
        m_clockPage->save(key);
        m_timerPage->save(key);
        key.CommitBatch();
        key.CloseKey();
    });
    if (written)
        done(ResultOk);
}

} // namespace lumet
