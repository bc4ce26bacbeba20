// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// The task file "Tasks.lit": UTF-8 text, one task line each, lines ended by
// CR LF. A missing file holds no tasks (a new user has none); a file that
// exists but cannot be read throws EFOpenError.
QStringList LoadTaskLines(const QString& path);
// Replaces the file with `lines`. Throws EFCreateError when it cannot.
void SaveTaskLines(const QString& path, const QStringList& lines);

// The task table: the active tasks of the task file, split into their
// decoded fields. Entry k of every field list belongs to task k.
class TAutoTask
{
public:
    // Replaces Lines with the file's lines and appends the fields of every
    // line whose Active field reads as a number other than 0. It does not
    // empty the field lists first: a reload is preceded by Clear(). When the
    // file cannot be read it throws EFOpenError and changes nothing.
    void LoadFromFile(const QString& path);
    // Empties every list.
    void Clear();
    // Field `field` (1-9) of loaded task `task` (0 to Count-1); empty for any
    // other task or field number.
    QString GetField(int task, int field) const;

    QStringList Lines; // every line of the file as last loaded, active or not
    QStringList ActiveList;
    QStringList ActionList;
    QStringList TitleList;
    QStringList CycleList;
    QStringList CycleDayList;
    QStringList HourList;
    QStringList MinuteList;
    QStringList ContentList;
    QStringList HintSoundList;
    int Count = 0;

private:
    const QStringList* fieldList(int field) const;
    QStringList* fieldList(int field)
    {
        return const_cast<QStringList*>(std::as_const(*this).fieldList(field));
    }
};
