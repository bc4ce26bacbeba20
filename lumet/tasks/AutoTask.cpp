// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutoTask.h"

#include "TaskLine.h"
#include "shared/TextListFile.h"

#include <QFileInfo>

// Turns the task file into parallel field lists, one per field number, that share a task index.
// Loading keeps the raw lines, then appends decoded fields of active lines only; fieldList maps a
// number to its list for loading, clearing and lookup alike.
QStringList LoadTaskLines(const QString& path)
{
    // exists() follows links: a dangling link is as good as no file.
    if (!QFileInfo::exists(path))
        return {};
    return LoadTextList(path);
}

void SaveTaskLines(const QString& path, const QStringList& lines)
{
    SaveTextList(path, lines);
}

// The loops over 1 to TaskField::Count use the result unchecked, so each number in that range
// needs a case here.
const QStringList* TAutoTask::fieldList(int field) const
{
    switch (field) {
    case TaskField::Active:
        return &ActiveList;
    case TaskField::Action:
        return &ActionList;
    case TaskField::Title:
        return &TitleList;
    case TaskField::Cycle:
        return &CycleList;
    case TaskField::CycleDay:
        return &CycleDayList;
    case TaskField::Hour:
        return &HourList;
    case TaskField::Minute:
        return &MinuteList;
    case TaskField::Content:
        return &ContentList;
    case TaskField::HintSound:
        return &HintSoundList;
    default:
        return nullptr;
    }
}

void TAutoTask::LoadFromFile(const QString& path)
{
    Lines = LoadTaskLines(path);
    for (const QString& line : std::as_const(Lines)) {
        const auto active = TaskNumber(ReadTaskField(line, TaskField::Active));
        if (!active || *active == 0)
            continue;
        // Appending to all lists together keeps their indexes aligned. With Active fields 1, 0, 1,
        // task 1 is Lines[2], so a task index is no line index.
        for (int field = 1; field <= TaskField::Count; ++field)
            fieldList(field)->append(ReadTaskField(line, field));
    }
    Count = int(ActiveList.size());
}

void TAutoTask::Clear()
{
    Lines.clear();
    for (int field = 1; field <= TaskField::Count; ++field)
        fieldList(field)->clear();
    Count = 0;
}

QString TAutoTask::GetField(int task, int field) const
{
    if (task < 0 || task >= Count)
        return {};
    const QStringList* list = fieldList(field);
    // Null here means an unknown field number, which yields an empty string.
    return list ? list->value(task) : QString();
}
