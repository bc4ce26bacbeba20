// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OptionsPage.h"

#include <QIcon>
#include <QList>
#include <QStringList>

class QTreeWidgetItem;

namespace lumet {

class TTaskForm;

// The "Timer" page: the task timer's box and the tasks of "Tasks.lit", one
// row per line, edited through the task wizard.
class TimerPage final : public OptionsPage
{
public:
    explicit TimerPage(const OptionsPageContext& context);

    void setTaskForm(TTaskForm* form) { m_taskForm = form; }

    // The task timer's box shows the running program's value, not the
    // stored one: the page reads no setting.
    void load(const Settings::ReportingReader&) override {}
    void fill() override;
    // Writes the task file, unless it could not be read and the user has
    // not changed its tasks since.
    void saveTaskLines();
    void save(TRegistry& key) override;

    void clearTaskLines() { TaskLines.clear(); }
    const QStringList& taskLines() const { return TaskLines; }
    const QList<QIcon>& taskImages() const { return m_taskImages; }
    int rowImage(int row) const;

    void ButtonTaskAddClick();
    void ButtonTaskDeleteClick();
    void ButtonTaskModifyClick();
    void ButtonTaskActiveClick();

private:
    void setTaskRow(QTreeWidgetItem* row, const QString& line, bool modified);
    QTreeWidgetItem* selectedTaskRow() const;
    bool runTaskWizard(QString& line);

    QStringList TaskLines;
    QList<QIcon> m_taskImages;
    TTaskForm* m_taskForm = nullptr;
    bool m_taskFileUnread = false;
};

} // namespace lumet
