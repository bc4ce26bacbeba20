// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainForm.h"

#include "AboutForm.h"
#include "OptionsForm.h"
#include "PasswordForm.h"
#include "platform/FileOpenDialog.h"
#include "platform/MessageBox.h"
#include "shared/ChooserFolder.h"
#include "shared/DataFolder.h"
#include "shared/Errors.h"
#include "shared/Password.h"
#include "shared/Settings.h"
#include "shared/ui/DialogPlacement.h"
#include "ui_MainForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>

namespace nimbra {

namespace {

// Edits the screen saver's movie list and its stored settings. FormCreate reads the registry and
// the list file, then fills the widgets; the list buttons change Movies and redraw the box from it
// through showList(). The play mode, the selected movie and the list are written on OK, while the
// password and the options are written as soon as their own dialogs are confirmed. Work that may
// throw runs in guarded(), which shows the error and lets the dialog go on. Movies exists only
// between FormCreate and FormDestroy.
constexpr int kItemHeight = 20;
constexpr int kImageSize = 16;

// An entry of the list: its one image 2 pixels in from the top-left corner,
// the name after it, centred in the fixed item height.
class MovieItemDelegate final : public QStyledItemDelegate
{
public:
    MovieItemDelegate(QPixmap image, QObject* parent)
        : QStyledItemDelegate(parent), m_image(std::move(image))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        // The view uses one painter for all entries, so the font and pen set here must not carry
        // over to the next one.
        painter->save();
        painter->fillRect(option.rect,
                          selected ? option.palette.highlight() : option.palette.base());
        painter->drawPixmap(option.rect.topLeft() + QPoint(2, 2), m_image);
        painter->setFont(option.font);
        painter->setPen(selected ? option.palette.highlightedText().color()
                                 : option.palette.text().color());
        const QFontMetrics metrics(option.font);
        // With a font 14 pixels high the text starts 3 pixels down, (20 - 14) / 2.
        const int top = option.rect.top() + (kItemHeight - metrics.height()) / 2;
        // drawText wants the baseline, hence the added ascent. The text begins at 20, two pixels
        // after the image, which covers 2 to 18.
        painter->drawText(QPoint(option.rect.left() + kImageSize + 4, top + metrics.ascent()),
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height must match the kItemHeight that paint() centres in; only the width depends on
        // the text.
        return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
    }

private:
    QPixmap m_image;
};

QIcon standardIcon(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

} // namespace

TMainForm::TMainForm(const SettingsFormServices& services, QWidget* parent)
    : QDialog(parent, DialogWindowFlags()), m_ui(std::make_unique<Ui::TMainForm>()),
      m_services(services)
{
    m_ui->setupUi(this);
    // The view does not own its delegate, so the list box is made its parent and deletes it.
    m_ui->ListBox1->setItemDelegate(new MovieItemDelegate(
        standardIcon(QStyle::SP_FileIcon).pixmap(kImageSize, kImageSize), m_ui->ListBox1));
    m_ui->SpeedButtonAddFile->setIcon(standardIcon(QStyle::SP_FileIcon));
    m_ui->SpeedButtonAddDir->setIcon(standardIcon(QStyle::SP_DirIcon));
    m_ui->SpeedButtonRemove->setIcon(standardIcon(QStyle::SP_DialogDiscardButton));
    m_ui->SpeedButtonClear->setIcon(standardIcon(QStyle::SP_TrashIcon));

    // toggled, not clicked: a radio button checked from code sets the mode
    // as a click does.
    const auto onChecked = [this](QRadioButton* button, void (TMainForm::*handler)()) {
        // In a group one click toggles two buttons, the old one off and the new one on; only the
        // one now checked may set the mode.
        connect(button, &QRadioButton::toggled, this, [this, handler](bool checked) {
            if (checked)
                (this->*handler)();
        });
    };
    onChecked(m_ui->RadioPlayMode1, &TMainForm::RadioPlayMode1Click);
    onChecked(m_ui->RadioPlayMode2, &TMainForm::RadioPlayMode2Click);
    onChecked(m_ui->RadioPlayMode3, &TMainForm::RadioPlayMode3Click);

    connect(m_ui->SpeedButtonAddFile, &QToolButton::clicked, this,
            [this] { SpeedButtonAddFileClick(); });
    connect(m_ui->SpeedButtonAddDir, &QToolButton::clicked, this,
            [this] { SpeedButtonAddDirClick(); });
    connect(m_ui->SpeedButtonRemove, &QToolButton::clicked, this,
            [this] { SpeedButtonRemoveClick(); });
    connect(m_ui->SpeedButtonClear, &QToolButton::clicked, this,
            [this] { SpeedButtonClearClick(); });
    // The current row follows clicks and the arrow keys alike.
    connect(m_ui->ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        // showList() clears and refills the box, which changes the current row; without this test
        // those changes would overwrite the selection in Movies. Movies is null before FormCreate
        // and after FormDestroy.
        if (m_showingList || !Movies)
            return;
        Movies->select(row);
        ListBox1Click();
    });
    connect(m_ui->ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    connect(m_ui->ButtonPassword, &QPushButton::clicked, this, [this] { ButtonPasswordClick(); });
    connect(m_ui->ButtonOptions, &QPushButton::clicked, this, [this] { ButtonOptionsClick(); });
    connect(m_ui->ButtonAbout, &QPushButton::clicked, this, [this] { ButtonAboutClick(); });
    connect(m_ui->ButtonOk, &QPushButton::clicked, this, [this] {
        // Runs before done(1), while the dialog is still visible, so error boxes have it as their
        // parent. The dialog closes even if a write failed.
        ButtonOkClick();
        done(1);
    });
    connect(m_ui->ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

TMainForm::~TMainForm() = default;

QString TMainForm::errorText(const QString& message)
{
    // "Cannot open file" gets a full stop, and "Cannot open file." stays as it is.
    return message.endsWith(QLatin1Char('.')) ? message : message + QLatin1Char('.');
}

QString TMainForm::notInstalledMessage()
{
    return QStringLiteral("You can't start Nimbra unless you run Lumet once at least.");
}

QString TMainForm::passwordMismatchMessage()
{
    return QStringLiteral("Your password entries did not match.");
}

QString TMainForm::openDialogFilter()
{
    return QStringLiteral("Flash movie(*.swf)|*.swf|Any file(*.*)|*.*");
}

void TMainForm::FormCreate()
{
    Movies = std::make_unique<MovieList>(*m_services.folderBrowser, *m_services.shell,
                                         *m_services.mounts);
    QString fileError;
    guarded([this, &fileError] {
        TRegistry key(m_services.registry);
        if (!openProgramKey(key)) {
            fileError = key.FileError();
            return;
        }
        // A value of the wrong type is reported and its default used.
        const Settings::ReportingReader read(
            key, Settings::Reader::NimbraSettings,
            [this](const QString& message) { showError(message); });
        AppDir = read.get<Settings::ApplicationDir>();
        CurrentMovie = read.get<Settings::ScreenSaverFile>();
        PlayMode = read.get<Settings::ScreenPlayMode>();
        RestoreWay = read.get<Settings::ScreenRestore>();
        PlayCount = read.get<Settings::ScreenPlayCount>();
        PlayTime = read.get<Settings::ScreenPlayTime>();
    });
    // The list lives in the user's data folder; "ApplicationDir" only tells
    // that lumet has set the user up.
    const DataFolder data =
        m_services.dataDir.isEmpty() ? DataFolder::forUser() : DataFolder(m_services.dataDir);
    ListFileName = data.movieListFile();

    if (AppDir.isEmpty()) {
        // A settings file that cannot be read is no sign that lumet never ran.
        if (!fileError.isEmpty())
            showError(fileError);
        else
            m_services.messages->showBox(nullptr, QStringLiteral("Error"), notInstalledMessage(),
                                         IMessageBox::Icon::Warning);
        m_startRefused = true;
        return;
    }

    m_ui->Label1->clear();
    // A user who has no list yet gets an empty one without a word. A list
    // that cannot be read leaves an empty list, the rest of the dialog is
    // filled all the same, and OK does not write the empty list over it.
    m_listUnread = false;
    if (QFileInfo::exists(ListFileName)) {
        try {
            Movies->Load(ListFileName, CurrentMovie);
        } catch (const Exception& e) {
            m_listUnread = true;
            showError(e.message());
        }
    }
    showList();

    if (PlayMode == 1)
        m_ui->RadioPlayMode1->setChecked(true);
    else if (PlayMode == 2)
        m_ui->RadioPlayMode2->setChecked(true);
    else
        m_ui->RadioPlayMode3->setChecked(true);
}

void TMainForm::FormDestroy()
{
    Movies.reset();
}

void TMainForm::SpeedButtonAddFileClick()
{
    const QString chosen = m_services.openDialog->openFile(this, openDialogFilter(),
                                                           ChooserFolder(Movies->SelectedPath()));
    if (!chosen.isEmpty()) {
        Movies->AddFile(chosen);
        m_listUnread = false;
    }
    showList();
}

void TMainForm::SpeedButtonAddDirClick()
{
    Movies->AddFolder(this);
    m_listUnread = false;
    showList();
}

void TMainForm::SpeedButtonRemoveClick()
{
    Movies->Remove();
    m_listUnread = false;
    showList();
}

void TMainForm::SpeedButtonClearClick()
{
    Movies->Clear();
    // An emptied list is the user's own choice, so OK may now write it over a file that could not
    // be read.
    m_listUnread = false;
    showList();
}

void TMainForm::ListBox1Click()
{
    if (Movies->count() > 0 && Movies->selectedIndex() >= 0)
        showSelectedPath();
}

void TMainForm::ListBox1DblClick()
{
    // The selected index can be -1, so it is tested before the movie is opened.
    if (Movies->count() > 0 && Movies->selectedIndex() >= 0)
        Movies->OpenSelected();
}

void TMainForm::ButtonPasswordClick()
{
    TPasswordForm& form = *m_services.passwordForm;
    form.Edit1()->clear();
    form.Edit2()->clear();
    const int result = form.exec();
    const QString entry = form.Edit1()->text();
    const QString again = form.Edit2()->text();
    // The typed password stays nowhere on screen or in a hidden box.
    form.Edit1()->clear();
    form.Edit2()->clear();

    if (result == TPasswordForm::ClearResult) {
        guarded([this] {
            TRegistry key(m_services.registry);
            if (openProgramKey(key))
                Settings::Write<Settings::ScreenPassword>(key, QString());
        });
    } else if (result == 1) {
        if (entry != again) {
            m_services.messages->showMessage(this, passwordMismatchMessage());
            return;
        }
        guarded([this, &entry] {
            TRegistry key(m_services.registry);
            if (openProgramKey(key))
                Settings::Write<Settings::ScreenPassword>(key, HashPassword(entry));
        });
    }
}

void TMainForm::ButtonOptionsClick()
{
    TOptionsForm& form = *m_services.optionsForm;
    // lumet offers 0 to 100 minutes: a value outside this dialog's range
    // shows as the nearest end, and OK stores what is shown.
    form.load(SaverOptions{RestoreWay, PlayCount, PlayTime});
    if (form.exec() != 1)
        return;

    const SaverOptions chosen = form.chosen();
    RestoreWay = chosen.RestoreWay;
    PlayCount = chosen.PlayCount;
    PlayTime = chosen.PlayTime;
    guarded([this] {
        TRegistry key(m_services.registry);
        if (!openProgramKey(key))
            return;
        key.BeginBatch();
        Settings::Write<Settings::ScreenRestore>(key, RestoreWay);
        Settings::Write<Settings::ScreenPlayCount>(key, PlayCount);
        Settings::Write<Settings::ScreenPlayTime>(key, PlayTime);
        key.CommitBatch();
    });
}

void TMainForm::ButtonAboutClick()
{
    m_services.aboutForm->exec();
}

void TMainForm::ButtonOkClick()
{
    guarded([this] {
        TRegistry key(m_services.registry);
        if (!openProgramKey(key))
            return;
        key.BeginBatch();
        if (Movies->selectedIndex() >= 0)
            Settings::Write<Settings::ScreenSaverFile>(key, Movies->SelectedPath());
        Settings::Write<Settings::ScreenPlayMode>(key, PlayMode);
        key.CommitBatch();
    });
    if (m_listUnread)
        return;
    guarded([this] {
        DataFolder(QFileInfo(ListFileName).path()).make();
        Movies->Save(ListFileName);
    });
}

void TMainForm::showEvent(QShowEvent* event)
{
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

void TMainForm::guarded(const std::function<void()>& step)
{
    // Only Exception is caught; the rest of a step is skipped after a throw, and the caller goes
    // on behind guarded().
    try {
        step();
    } catch (const Exception& e) {
        showError(e.message());
    }
}

void TMainForm::showError(const QString& message)
{
    // FormCreate reports errors before the dialog is shown, and the box then gets no parent.
    m_services.messages->showMessage(isVisible() ? this : nullptr, errorText(message));
}

bool TMainForm::openProgramKey(TRegistry& key)
{
    key.SetRootKey(RootKey::LocalMachine);
    return key.OpenKey(SettingsKeys::LumetKey, true);
}

void TMainForm::showList()
{
    // Set for the whole refill, so the row changes made here do not reach Movies; the path label
    // is therefore brought up to date by hand at the end.
    m_showingList = true;
    m_ui->ListBox1->clear();
    m_ui->ListBox1->addItems(Movies->names());
    m_ui->ListBox1->setCurrentRow(Movies->selectedIndex());
    m_showingList = false;
    showSelectedPath();
}

void TMainForm::showSelectedPath()
{
    // An empty list clears the label, so the path of a removed movie does not stay on it.
    m_ui->Label1->setText(Movies->count() > 0 ? Movies->SelectedPath() : QString());
}

} // namespace nimbra
