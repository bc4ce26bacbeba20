// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionsForm.h"

#include "DialogKeys.h"
#include "PasswordForm.h"
#include "lumet/characters/CharacterLibrary.h"
#include "lumet/sound/SoundLibrary.h"
#include "lumet/tasks/TaskForm.h"
#include "lumet/tasks/TaskLine.h"
#include "platform/FileOpenDialog.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "shared/ChooserFolder.h"
#include "shared/DataFolder.h"
#include "shared/Errors.h"
#include "shared/Password.h"
#include "shared/SettingsKeys.h"
#include "shared/TextListFile.h"
#include "ui_OptionsForm.h"

#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QSvgRenderer>

// The pictures are compiled into a static library; its resources are only
// registered when asked for.
static void initOptionsResources()
{
    Q_INIT_RESOURCE(options);
}

namespace {

// The columns keep their widths, so a long title or cycle is cut: its tip
// shows it whole.
void setTaskCell(QTreeWidgetItem* row, int column, const QString& text)
{
    row->setText(column, text);
    row->setToolTip(column, text);
}

constexpr int kEntryHeight = 20;
constexpr int kImageSize = 16;

QPixmap renderPicture(const QString& name, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/options/images/%1.svg").arg(name));
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

// The task pictures by image index: 0 an inactive task, then the actions.
const char* const kTaskPictures[] = {"task0-inactive", "task1-turnoff", "task2-restart",
                                     "task3-program",  "task4-alarm",   "task5-hint"};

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
        m_image.paint(painter, QRect(rect.left() + 2, rect.top() + 2, kImageSize, kImageSize));
        const QFontMetrics metrics(option.font);
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const int top = rect.top() + (kEntryHeight - metrics.height()) / 2;
        painter->drawText(QPoint(rect.left() + kImageSize + 4, top + metrics.ascent()),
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
        return {kImageSize + 4 + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
                kEntryHeight};
    }

private:
    QIcon m_image;
};

QString conversionError(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// A number field of a task line, or the conversion error naming its text.
int taskNumber(const QString& line, int field)
{
    const QString text = ReadTaskField(line, field);
    const std::optional<int> number = TaskNumber(text);
    if (!number)
        throw Exception(conversionError(text));
    return *number;
}

QString twoDigits(const QString& text)
{
    return text.size() < 2 ? QLatin1Char('0') + text : text;
}

QString cycleText(const QString& line)
{
    const QString day = ReadTaskField(line, TaskField::CycleDay);
    switch (taskNumber(line, TaskField::Cycle)) {
    case TaskCycle::EveryDay:
        return QStringLiteral("Every day");
    case TaskCycle::EveryWeek: {
        static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
        const int weekday = taskNumber(line, TaskField::CycleDay);
        QString text = QStringLiteral("Every week,");
        if (weekday >= 0 && weekday <= 6)
            text += QLatin1String(days[weekday]);
        return text;
    }
    case TaskCycle::EveryMonth:
        return QStringLiteral("Every month,") + day;
    case TaskCycle::AssignedTime:
        return QStringLiteral("Assigned time,") + day;
    default:
        return QString();
    }
}

// The "Action" column: the filling and Add use the first wording, Modify the
// second.
QString actionText(int action, bool modified)
{
    switch (action) {
    case TaskAction::TurnOff:
        return modified ? QStringLiteral("Shutdown") : QStringLiteral("Turn off");
    case TaskAction::Restart:
        return modified ? QStringLiteral("Reboot") : QStringLiteral("Restart");
    case TaskAction::RunProgram:
        return modified ? QStringLiteral("Run Program") : QStringLiteral("Run program");
    case TaskAction::AlarmClock:
        return modified ? QStringLiteral("Alarm Clock") : QStringLiteral("Alarm clock");
    default:
        return QStringLiteral("Hint");
    }
}

enum TaskColumn
{
    ImageColumn = 0,
    TitleColumn,
    CycleColumn,
    TimeColumn,
    ActionColumn,
};

constexpr int kImageRole = Qt::UserRole;

// A box that cannot be used shows the dialog's face instead of the window
// colour, so it reads as part of the dialog.
void showAsUsable(QWidget* box, bool usable)
{
    QPalette palette = box->palette();
    const QPalette standard = box->style()->standardPalette();
    const QColor colour =
        usable ? standard.color(QPalette::Base) : standard.color(QPalette::Button);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    box->setPalette(palette);
}

} // namespace

TOptionsForm::TOptionsForm(OptionsFormServices services, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TOptionsForm>()), m_services(std::move(services)),
      m_movies(*m_services.folderBrowser, *m_services.shell, *m_services.mounts)
{
    initOptionsResources();
    m_ui->setupUi(this);
    setFixedSize(417, 387);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // ImageList1: the one picture before every entry of both lists.
    QIcon entryImage;
    entryImage.addPixmap(renderPicture(QStringLiteral("menu09-file"), kImageSize));
    for (QListWidget* list : {m_ui->ListBoxLumets, m_ui->ListBoxSavers}) {
        list->setItemDelegate(new ListEntryDelegate(entryImage, list));
        list->setUniformItemSizes(true);
    }

    // ImageListTask, and the legend pictures at 32 x 32 from the same art.
    QLabel* const legend[] = {m_ui->ImageTask0, m_ui->ImageTask1, m_ui->ImageTask2,
                              m_ui->ImageTask3, m_ui->ImageTask4, m_ui->ImageTask5};
    for (int i = 0; i < 6; ++i) {
        const QString name = QLatin1String(kTaskPictures[i]);
        QIcon icon;
        icon.addPixmap(renderPicture(name, kImageSize));
        m_taskImages.append(icon);
        legend[i]->setPixmap(renderPicture(name, 32));
    }
    QTreeWidget* tasks = m_ui->ListViewTask;
    const int widths[] = {25, 100, 100, 60, 80};
    for (int column = 0; column < 5; ++column)
        tasks->setColumnWidth(column, widths[column]);
    // The selection stays visible while another control has the focus.
    QPalette palette = tasks->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    tasks->setPalette(palette);

    // The spinner of the minutes: 0 to 100, shown in its read-only box.
    m_ui->UpDownScreenSaverTime->setRange(0, 100);
    m_ui->UpDownScreenSaverTime->setBuddy(m_ui->EditScreenSaverTime);
    m_ui->UpDownScreenSaverTime->setPosition(0);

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

    if (m_services.libraries && m_services.messages)
        m_sound = std::make_unique<SoundLibrary>(*m_services.libraries, *m_services.messages, this);

    connectHandlers();
    FormCreate();
}

TOptionsForm::~TOptionsForm() = default;

QString TOptionsForm::musicFileFilter()
{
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
    connect(m_ui->ListBoxSavers, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row != m_movies.selectedIndex())
            m_movies.select(row);
    });
    connect(m_ui->ButtonPassword, &QPushButton::clicked, this, &TOptionsForm::ButtonPasswordClick);

    connect(m_ui->ButtonTaskAdd, &QToolButton::clicked, this, &TOptionsForm::ButtonTaskAddClick);
    connect(m_ui->ButtonTaskDelete, &QToolButton::clicked, this,
            &TOptionsForm::ButtonTaskDeleteClick);
    connect(m_ui->ButtonTaskModify, &QToolButton::clicked, this,
            &TOptionsForm::ButtonTaskModifyClick);
    connect(m_ui->ButtonTaskActive, &QToolButton::clicked, this,
            &TOptionsForm::ButtonTaskActiveClick);
}

void TOptionsForm::report(const QString& message)
{
    if (m_services.messages)
        m_services.messages->showMessage(this, message);
}

bool TOptionsForm::runStep(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const Exception& e) {
        report(e.message());
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void TOptionsForm::reject()
{
    done(ResultCancel);
}

void TOptionsForm::keyPressEvent(QKeyEvent* event)
{
    if (!ignoreClosingKey(event))
        QDialog::keyPressEvent(event);
}

void TOptionsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (QScreen* desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
    FormActivate();
}

// --- Creation and filling ---

void TOptionsForm::FormCreate()
{
    DataDir = m_services.dataDir;
    if (!DataDir.isEmpty() && !DataDir.endsWith(QLatin1Char('/')))
        DataDir += QLatin1Char('/');
    TaskLines.clear();
    m_ui->ComboBoxDing->clear();
    m_ui->ComboBoxRing->clear();
    if (!m_sound)
        return;
    QStringList dings;
    QStringList rings;
    m_sound->nameLists(dings, rings);
    m_ui->ComboBoxDing->addItems(dings);
    m_ui->ComboBoxRing->addItems(rings);
}

void TOptionsForm::FormActivate()
{
    m_ui->PageControl1->setCurrentIndex(0);
    fillSettings();
    runStep([this] { fillLumetPage(); });
    fillSaverPage();
    fillClockPage();
    fillTimerPage();
}

void TOptionsForm::fillSettings()
{
    runStep([this] {
        TRegistry run(m_services.registry);
        run.SetRootKey(RootKey::LocalMachine);
        if (run.OpenKey(SettingsKeys::RunKey, false)) {
            StartWithWindows = run.ValueExists(SettingsKeys::RunValue);
            run.CloseKey();
        }
    });

    TRegistry key(m_services.registry);
    key.SetRootKey(RootKey::LocalMachine);
    bool open = false;
    runStep([&] { open = key.OpenKey(SettingsKeys::LumetKey, false); });
    if (!open)
        return; // every held value stays as it was
    // A value of the wrong type is reported with its name; the page then
    // shows that value's default.
    const auto integer = [&](const QString& name, int fallback) {
        int value = fallback;
        runStep([&] { value = ReadIntegerOr(key, name, fallback); });
        return value;
    };
    const auto boolean = [&](const QString& name, bool fallback) {
        bool value = fallback;
        runStep([&] { value = ReadBoolOr(key, name, fallback); });
        return value;
    };
    LumetPlayMode = integer(SettingsKeys::LumetPlayMode, 3);
    runStep([&] {
        if (key.ValueExists(SettingsKeys::ScreenSaverFile))
            ScreenSaverFile = key.ReadString(SettingsKeys::ScreenSaverFile);
    });
    ScreenPlayMode = integer(SettingsKeys::ScreenPlayMode, 1);
    ScreenRestore = integer(SettingsKeys::ScreenRestore, 1);
    ScreenPlayCount = integer(SettingsKeys::ScreenPlayCount, 1);
    ScreenPlayTime = integer(SettingsKeys::ScreenPlayTime, 2);
    AlarmClock = boolean(SettingsKeys::AlarmClock, false);
    ClockSound = integer(SettingsKeys::ClockSound, 1);
    ClockDingIndex = integer(SettingsKeys::ClockDingIndex, 0);
    ClockRingIndex = integer(SettingsKeys::ClockRingIndex, 0);
    runStep([&] { ClockMusicFile = ReadStringOr(key, SettingsKeys::ClockMusicFile, QString()); });
    key.CloseKey();
}

void TOptionsForm::fillLumetPage()
{
    const DataFolder data(DataDir);
    m_ui->LabelLumetDir->setText(data.charactersFolder() + QLatin1Char('/'));
    // A long path is cut at the dialog's edge; the tip shows all of it.
    m_ui->LabelLumetDir->setToolTip(m_ui->LabelLumetDir->text());
    m_ui->ListBoxLumets->clear();
    m_characterPaths.clear();
    const CharacterLibrary::Library library =
        CharacterLibrary::Load(m_services.programDir, data.path());
    for (const CharacterLibrary::Character& character : library.characters()) {
        m_ui->ListBoxLumets->addItem(character.name);
        m_characterPaths.append(character.path);
    }
    m_ui->ListBoxLumets->setCurrentRow(-1);
    if (LumetPlayMode == 1)
        m_ui->RadioLumetPlayMode1->setChecked(true);
    else if (LumetPlayMode == 2)
        m_ui->RadioLumetPlayMode2->setChecked(true);
    else
        m_ui->RadioLumetPlayMode3->setChecked(true);
    m_ui->CheckBoxAutoRun->setChecked(StartWithWindows);
}

void TOptionsForm::fillSaverPage()
{
    m_movieListUnread = false;
    const QString file = DataFolder(DataDir).movieListFile();
    if (!QFileInfo::exists(file)) {
        m_movies.Clear(); // a new user has no list yet
    } else if (!runStep([&] { m_movies.Load(file, ScreenSaverFile); })) {
        m_movieListUnread = true;
    }
    showMovies();

    if (ScreenPlayMode == 1)
        m_ui->RadioScreenPlayMode1->setChecked(true);
    else if (ScreenPlayMode == 2)
        m_ui->RadioScreenPlayMode2->setChecked(true);
    else
        m_ui->RadioScreenPlayMode3->setChecked(true);
    (ScreenRestore == 1 ? m_ui->RadioRestore1 : m_ui->RadioRestore2)->setChecked(true);
    (ScreenPlayCount == 1 ? m_ui->RadioPlayCount1 : m_ui->RadioPlayCount2)->setChecked(true);
    if (ScreenPlayCount == 1)
        RadioPlayCount1Click();
    else
        RadioPlayCount2Click();
    m_ui->UpDownScreenSaverTime->setPosition(ScreenPlayTime);
}

void TOptionsForm::fillClockPage()
{
    m_ui->CheckBoxCorrectTime->setChecked(AlarmClock);
    CheckBoxCorrectTimeClick();
    if (ClockSound == 1)
        m_ui->RadioClockDing->setChecked(true);
    else if (ClockSound == 2)
        m_ui->RadioClockRing->setChecked(true);
    else
        m_ui->RadioClockMusic->setChecked(true);
    for (auto [box, index] :
         {std::pair{m_ui->ComboBoxDing, ClockDingIndex}, {m_ui->ComboBoxRing, ClockRingIndex}})
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    m_ui->EditClickMusic->setText(ClockMusicFile);
}

void TOptionsForm::fillTimerPage()
{
    TaskLines.clear();
    m_ui->ListViewTask->clear();
    m_taskFileUnread = false;
    const QString file = DataFolder(DataDir).taskFile();
    if (QFileInfo::exists(file) && !runStep([&] { TaskLines = LoadTextList(file); })) {
        m_taskFileUnread = true;
        return;
    }
    // Every line gets its row, so that row i always stands for line i; only
    // the first line that does not convert is reported.
    bool reported = false;
    for (const QString& line : std::as_const(TaskLines)) {
        auto* row = new QTreeWidgetItem(m_ui->ListViewTask);
        try {
            setTaskRow(row, line, false);
        } catch (const Exception& e) {
            if (!reported)
                report(e.message());
            reported = true;
        }
    }
    m_ui->ListViewTask->setCurrentItem(nullptr);
    m_ui->ListViewTask->clearSelection();
}

// --- The "Lumet" and "Clock" pages ---

void TOptionsForm::CheckBoxCorrectTimeClick()
{
    const bool on = m_ui->CheckBoxCorrectTime->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ui->RadioClockDing, m_ui->RadioClockRing, m_ui->RadioClockMusic, m_ui->ComboBoxDing,
             m_ui->ButtonPlayClockDing, m_ui->ComboBoxRing, m_ui->ButtonPlayClockRing,
             m_ui->EditClickMusic, m_ui->ButtonOpenClockMusic})
        control->setEnabled(on);
    for (QWidget* box : std::initializer_list<QWidget*>{m_ui->ComboBoxDing, m_ui->ComboBoxRing,
                                                        m_ui->EditClickMusic})
        showAsUsable(box, on);
}

void TOptionsForm::ButtonPlayClockDingClick()
{
    if (m_sound)
        m_sound->playDing(m_ui->ComboBoxDing->currentIndex(), 1);
}

void TOptionsForm::ButtonPlayClockRingClick()
{
    if (m_sound)
        m_sound->playRing(m_ui->ComboBoxRing->currentIndex());
}

void TOptionsForm::ButtonOpenClockMusicClick()
{
    if (!m_services.openDialog)
        return;
    const QString chosen = m_services.openDialog->openFile(
        this, musicFileFilter(), ChooserFolder(m_ui->EditClickMusic->text(), MusicFolder()));
    if (!chosen.isEmpty())
        m_ui->EditClickMusic->setText(chosen);
}

void TOptionsForm::ListBoxLumetsDblClick()
{
    const int row = m_ui->ListBoxLumets->currentRow();
    // A character is a movie to look at, never a program to run.
    if (row >= 0 && row < m_characterPaths.size() && m_services.shell)
        m_services.shell->openDocument(m_characterPaths.at(row));
}

// --- The "Screen Savers" page ---

void TOptionsForm::showMovies()
{
    QListWidget* list = m_ui->ListBoxSavers;
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(m_movies.names());
    list->setCurrentRow(m_movies.selectedIndex());
}

void TOptionsForm::moviesEdited()
{
    m_movieListUnread = false;
    showMovies();
}

void TOptionsForm::RadioPlayCount1Click()
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ui->EditScreenSaverTime, m_ui->UpDownScreenSaverTime, m_ui->Label1, m_ui->Label2})
        control->setEnabled(false);
    showAsUsable(m_ui->EditScreenSaverTime, false);
}

void TOptionsForm::RadioPlayCount2Click()
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ui->EditScreenSaverTime, m_ui->UpDownScreenSaverTime, m_ui->Label1, m_ui->Label2})
        control->setEnabled(true);
    showAsUsable(m_ui->EditScreenSaverTime, true);
}

void TOptionsForm::ButtonAddScreenFileClick()
{
    if (!m_services.openDialog)
        return;
    const QString chosen =
        m_services.openDialog->openFile(this, movieFileFilter(), ChooserFolder(m_lastMovieFile));
    if (chosen.isEmpty())
        return;
    m_lastMovieFile = chosen;
    m_movies.AddFile(chosen);
    moviesEdited();
}

void TOptionsForm::ButtonAddScreenDirClick()
{
    m_movies.AddFolder(this);
    moviesEdited();
}

void TOptionsForm::SpeedRemoveScreenFileClick()
{
    m_movies.Remove();
    moviesEdited();
}

void TOptionsForm::ButtonClearScreenClick()
{
    m_movies.Clear();
    moviesEdited();
}

void TOptionsForm::ListBoxSaversDblClick()
{
    m_movies.OpenSelected();
}

void TOptionsForm::ButtonPasswordClick()
{
    if (!m_passwordForm)
        return;
    m_passwordForm->clearEntries(); // the stored password is never shown
    const int result = m_passwordForm->exec();
    if (result == TPasswordForm::ResultClear) {
        storePassword(QString());
    } else if (result == TPasswordForm::ResultOk) {
        const QString entry = m_passwordForm->password();
        if (entry != m_passwordForm->retyped()) {
            report(passwordMismatchMessage());
            return;
        }
        // Always the digest form: a password that an earlier version kept in
        // the clear is replaced by it here.
        runStep([&] { storePassword(HashPassword(entry)); });
    }
    // Anything else (Cancel, the close box) changes nothing.
}

void TOptionsForm::storePassword(const QString& stored)
{
    runStep([&] {
        TRegistry key(m_services.registry);
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, true))
            return; // nothing is written and nothing said
        key.WriteString(SettingsKeys::ScreenPassword, stored);
        key.CloseKey();
    });
}

// --- The "Timer" page ---

int TOptionsForm::rowImage(int row) const
{
    const QTreeWidgetItem* item = m_ui->ListViewTask->topLevelItem(row);
    return item ? item->data(ImageColumn, kImageRole).toInt() : -1;
}

void TOptionsForm::setTaskRow(QTreeWidgetItem* row, const QString& line, bool modified)
{
    const auto setImage = [&](int image) {
        row->setData(ImageColumn, kImageRole, image);
        row->setIcon(ImageColumn, m_taskImages.value(image));
    };
    row->setText(ImageColumn, QString());
    for (int column = TitleColumn; column <= ActionColumn; ++column)
        setTaskCell(row, column, QString());
    setImage(-1);
    // Cell by cell, so that a field that does not convert leaves the cells
    // before it filled.
    setImage(taskNumber(line, TaskField::Active) != 0 ? taskNumber(line, TaskField::Action) : 0);
    setTaskCell(row, TitleColumn, ReadTaskField(line, TaskField::Title));
    setTaskCell(row, CycleColumn, cycleText(line));
    setTaskCell(row, TimeColumn,
                twoDigits(ReadTaskField(line, TaskField::Hour)) + QLatin1Char(':') +
                    twoDigits(ReadTaskField(line, TaskField::Minute)));
    setTaskCell(row, ActionColumn, actionText(taskNumber(line, TaskField::Action), modified));
}

QTreeWidgetItem* TOptionsForm::selectedTaskRow() const
{
    const QList<QTreeWidgetItem*> selected = m_ui->ListViewTask->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

bool TOptionsForm::runTaskWizard(QString& line)
{
    if (!m_taskForm)
        return false;
    m_taskForm->TaskLine = line;
    if (m_taskForm->exec() != QDialog::Accepted)
        return false;
    line = m_taskForm->TaskLine;
    return true;
}

void TOptionsForm::ButtonTaskAddClick()
{
    QString line;
    if (!runTaskWizard(line))
        return;
    TaskLines.append(line);
    m_taskFileUnread = false;
    auto* row = new QTreeWidgetItem(m_ui->ListViewTask);
    row->setSelected(false);
    runStep([&] { setTaskRow(row, line, false); });
}

void TOptionsForm::ButtonTaskDeleteClick()
{
    QTreeWidgetItem* row = selectedTaskRow();
    if (!row) {
        report(selectItemMessage());
        return;
    }
    const int index = m_ui->ListViewTask->indexOfTopLevelItem(row);
    TaskLines.removeAt(index);
    m_taskFileUnread = false;
    delete row;
    // The view selects the next row by itself: a second click would delete
    // a task the user never chose.
    m_ui->ListViewTask->clearSelection();
    m_ui->ListViewTask->setCurrentItem(nullptr);
}

void TOptionsForm::ButtonTaskModifyClick()
{
    QTreeWidgetItem* row = selectedTaskRow();
    if (!row) {
        report(selectItemMessage());
        return;
    }
    const int index = m_ui->ListViewTask->indexOfTopLevelItem(row);
    QString line = TaskLines.at(index);
    if (!runTaskWizard(line))
        return;
    TaskLines[index] = line;
    m_taskFileUnread = false;
    runStep([&] { setTaskRow(row, line, true); });
    row->setSelected(true);
}

void TOptionsForm::ButtonTaskActiveClick()
{
    QTreeWidgetItem* row = selectedTaskRow();
    if (!row) {
        report(selectItemMessage());
        return;
    }
    const int index = m_ui->ListViewTask->indexOfTopLevelItem(row);
    runStep([&] {
        QString line = TaskLines.at(index);
        const QString first = line.left(1);
        const std::optional<int> active = TaskNumber(first);
        if (!active)
            throw Exception(conversionError(first));
        line.replace(0, 1, *active != 0 ? QStringLiteral("0") : QStringLiteral("1"));
        TaskLines[index] = line;
        m_taskFileUnread = false;
        const int image = row->data(ImageColumn, kImageRole).toInt() != 0
                              ? 0
                              : taskNumber(line, TaskField::Action);
        row->setData(ImageColumn, kImageRole, image);
        row->setIcon(ImageColumn, m_taskImages.value(image));
    });
}

// --- OK ---

void TOptionsForm::saveMovieList()
{
    if (m_movieListUnread)
        return;
    const DataFolder data(DataDir);
    data.make();
    m_movies.Save(data.movieListFile());
}

void TOptionsForm::saveTaskLines()
{
    if (m_taskFileUnread)
        return;
    const DataFolder data(DataDir);
    data.make();
    SaveTextList(data.taskFile(), TaskLines);
}

void TOptionsForm::updateStartUpValue()
{
    TRegistry run(m_services.registry);
    run.SetRootKey(RootKey::LocalMachine);
    if (!run.OpenKey(SettingsKeys::RunKey, false))
        return;
    const bool wanted = m_ui->CheckBoxAutoRun->isChecked();
    const bool present = run.ValueExists(SettingsKeys::RunValue);
    // An entry that is there stays as it is, whatever program it names.
    if (present && !wanted)
        run.DeleteValue(SettingsKeys::RunValue);
    else if (!present && wanted)
        run.WriteString(SettingsKeys::RunValue, m_services.executablePath);
    run.CloseKey();
}

void TOptionsForm::writeSettings(TRegistry& key)
{
    const Ui::TOptionsForm& ui = *m_ui;
    LumetPlayMode = ui.RadioLumetPlayMode1->isChecked()   ? 1
                    : ui.RadioLumetPlayMode2->isChecked() ? 2
                                                          : 3;
    key.WriteInteger(SettingsKeys::LumetPlayMode, LumetPlayMode);

    // A list that could not be read shows nothing; the shared movie stays.
    if (!m_movieListUnread)
        ScreenSaverFile = m_movies.SelectedPath();
    key.WriteString(SettingsKeys::ScreenSaverFile, ScreenSaverFile);
    ScreenPlayMode = ui.RadioScreenPlayMode1->isChecked()   ? 1
                     : ui.RadioScreenPlayMode2->isChecked() ? 2
                                                            : 3;
    key.WriteInteger(SettingsKeys::ScreenPlayMode, ScreenPlayMode);
    ScreenRestore = ui.RadioRestore1->isChecked() ? 1 : 2;
    key.WriteInteger(SettingsKeys::ScreenRestore, ScreenRestore);
    ScreenPlayCount = ui.RadioPlayCount1->isChecked() ? 1 : 2;
    key.WriteInteger(SettingsKeys::ScreenPlayCount, ScreenPlayCount);
    ScreenPlayTime = ui.UpDownScreenSaverTime->position();
    key.WriteInteger(SettingsKeys::ScreenPlayTime, ScreenPlayTime);

    AlarmClock = ui.CheckBoxCorrectTime->isChecked();
    key.WriteBool(SettingsKeys::AlarmClock, AlarmClock);
    ClockSound = ui.RadioClockDing->isChecked() ? 1 : ui.RadioClockRing->isChecked() ? 2 : 3;
    key.WriteInteger(SettingsKeys::ClockSound, ClockSound);
    ClockDingIndex = ui.ComboBoxDing->currentIndex();
    key.WriteInteger(SettingsKeys::ClockDingIndex, ClockDingIndex);
    ClockRingIndex = ui.ComboBoxRing->currentIndex();
    key.WriteInteger(SettingsKeys::ClockRingIndex, ClockRingIndex);
    ClockMusicFile = ui.EditClickMusic->text();
    key.WriteString(SettingsKeys::ClockMusicFile, ClockMusicFile);
    StartTask = ui.CheckBoxStartTask->isChecked();
    key.WriteBool(SettingsKeys::StartTask, StartTask);
}

void TOptionsForm::OkButtonClick()
{
    // A list file that cannot be written keeps the dialog open with every
    // edit, and the old file stays as it was.
    if (!runStep([this] { saveMovieList(); }))
        return;
    if (!runStep([this] { saveTaskLines(); }))
        return;
    runStep([this] { updateStartUpValue(); });
    const bool written = runStep([this] {
        TRegistry key(m_services.registry);
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, true))
            return; // the two files are saved all the same
        key.BeginBatch();
        writeSettings(key);
        key.CommitBatch();
        key.CloseKey();
    });
    if (written)
        done(ResultOk);
}
