// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimerPage.h"

#include "OptionsForm.h"
#include "lumet/tasks/TaskForm.h"
#include "lumet/tasks/TaskLine.h"
#include "shared/DataFolder.h"
#include "shared/Errors.h"
#include "shared/TextListFile.h"
#include "ui_OptionsForm.h"

#include <QFileInfo>

namespace lumet {

namespace {

// The columns keep their widths, so a long title or cycle is cut: its tip
// shows it whole.
void setTaskCell(QTreeWidgetItem* row, int column, const QString& text)
{
    row->setText(column, text);
    row->setToolTip(column, text);
}

// The task pictures by image index: 0 an inactive task, then the actions.
const char* const kTaskPictures[] = {"task0-inactive", "task1-turnoff", "task2-restart",
                                     "task3-program",  "task4-alarm",   "task5-hint"};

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

} // namespace

TimerPage::TimerPage(const OptionsPageContext& context) : OptionsPage(context)
{
    // ImageListTask, and the legend pictures at 32 x 32 from the same art.
    QLabel* const legend[] = {ui().ImageTask0, ui().ImageTask1, ui().ImageTask2,
                              ui().ImageTask3, ui().ImageTask4, ui().ImageTask5};
    for (int i = 0; i < 6; ++i) {
        const QString name = QLatin1String(kTaskPictures[i]);
        QIcon icon;
        icon.addPixmap(RenderOptionsPicture(name, kOptionsImageSize));
        m_taskImages.append(icon);
        legend[i]->setPixmap(RenderOptionsPicture(name, 32));
    }
    QTreeWidget* tasks = ui().ListViewTask;
    const int widths[] = {25, 100, 100, 60, 80};
    for (int column = 0; column < 5; ++column)
        tasks->setColumnWidth(column, widths[column]);
    // The selection stays visible while another control has the focus.
    QPalette palette = tasks->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    tasks->setPalette(palette);
}

void TimerPage::fill()
{
    TaskLines.clear();
    ui().ListViewTask->clear();
    m_taskFileUnread = false;
    const QString file = DataFolder(context().dataDir).taskFile();
    if (QFileInfo::exists(file) && !runStep([&] { TaskLines = LoadTextList(file); })) {
        m_taskFileUnread = true;
        return;
    }
    // Every line gets its row, so that row i always stands for line i; only
    // the first line that does not convert is reported.
    bool reported = false;
    for (const QString& line : std::as_const(TaskLines)) {
        auto* row = new QTreeWidgetItem(ui().ListViewTask);
        try {
            setTaskRow(row, line, false);
        } catch (const Exception& e) {
            if (!reported)
                report(e.message());
            reported = true;
        }
    }
    ui().ListViewTask->setCurrentItem(nullptr);
    ui().ListViewTask->clearSelection();
}

int TimerPage::rowImage(int row) const
{
    const QTreeWidgetItem* item = ui().ListViewTask->topLevelItem(row);
    return item ? item->data(ImageColumn, kImageRole).toInt() : -1;
}

void TimerPage::setTaskRow(QTreeWidgetItem* row, const QString& line, bool modified)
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

QTreeWidgetItem* TimerPage::selectedTaskRow() const
{
    const QList<QTreeWidgetItem*> selected = ui().ListViewTask->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

bool TimerPage::runTaskWizard(QString& line)
{
    if (!m_taskForm)
        return false;
    m_taskForm->TaskLine = line;
    if (m_taskForm->exec() != QDialog::Accepted)
        return false;
    line = m_taskForm->TaskLine;
    return true;
}

void TimerPage::ButtonTaskAddClick()
{
    QString line;
    if (!runTaskWizard(line))
        return;
    TaskLines.append(line);
    m_taskFileUnread = false;
    auto* row = new QTreeWidgetItem(ui().ListViewTask);
    row->setSelected(false);
    runStep([&] { setTaskRow(row, line, false); });
}

void TimerPage::ButtonTaskDeleteClick()
{
    QTreeWidgetItem* row = selectedTaskRow();
    if (!row) {
        report(TOptionsForm::selectItemMessage());
        return;
    }
    const int index = ui().ListViewTask->indexOfTopLevelItem(row);
    TaskLines.removeAt(index);
    m_taskFileUnread = false;
    delete row;
    // The view selects the next row by itself: a second click would delete
    // a task the user never chose.
    ui().ListViewTask->clearSelection();
    ui().ListViewTask->setCurrentItem(nullptr);
}

void TimerPage::ButtonTaskModifyClick()
{
    QTreeWidgetItem* row = selectedTaskRow();
    if (!row) {
        report(TOptionsForm::selectItemMessage());
        return;
    }
    const int index = ui().ListViewTask->indexOfTopLevelItem(row);
    QString line = TaskLines.at(index);
    if (!runTaskWizard(line))
        return;
    TaskLines[index] = line;
    m_taskFileUnread = false;
    runStep([&] { setTaskRow(row, line, true); });
    row->setSelected(true);
}

void TimerPage::ButtonTaskActiveClick()
{
    QTreeWidgetItem* row = selectedTaskRow();
    if (!row) {
        report(TOptionsForm::selectItemMessage());
        return;
    }
    const int index = ui().ListViewTask->indexOfTopLevelItem(row);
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

void TimerPage::saveTaskLines()
{
    if (m_taskFileUnread)
        return;
    const DataFolder data(context().dataDir);
    data.make();
    SaveTextList(data.taskFile(), TaskLines);
}

void TimerPage::save(TRegistry& key)
{
    Settings::Write<Settings::StartTask>(key, ui().CheckBoxStartTask->isChecked());
}

} // namespace lumet
