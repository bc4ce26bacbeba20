// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One task line of "Tasks.lit": nine fields joined by ",", text fields
// backslash-escaped. Every reader and writer of task lines goes through here,
// so that the wizard, the options page and the scheduler agree on them.
namespace TaskField {
enum : int
{
    Active = 1, // "1" or "0"
    Action,     // TaskAction
    Title,      // escaped text
    Cycle,      // TaskCycle
    CycleDay,   // by Cycle: empty, weekday 0-6 (Sunday 0), day 1-31, short date text
    Hour,       // 0-23
    Minute,     // 0-59
    Content,    // by Action: empty, program path, sound reference, hint text
    HintSound,  // sound reference of a hint, or empty
};
constexpr int Count = 9;
} // namespace TaskField

namespace TaskAction {
enum : int
{
    TurnOff = 1,
    Restart,
    RunProgram,
    AlarmClock,
    Hint
};
}

namespace TaskCycle {
enum : int
{
    EveryDay = 1,
    EveryWeek,
    EveryMonth,
    AssignedTime
};
}

// The decoded text of field `field` (1-9) of `line`: escapes resolved, an
// escaped comma never separating fields, a "\" before any other character
// dropped with it (a lone "\" at the end too). Empty for a field the line does
// not reach or a number outside 1-9.
QString ReadTaskField(QStringView line, int field);

// The written form of a text field: "," "\" CR LF and tab escaped.
QString EscapeTaskText(QStringView text);

// Fields in their written form (escaped where needed), joined into a line.
QString JoinTaskFields(const QStringList& written);

// A numeric field as the scheduler and the wizard read it: a decimal integer,
// nullopt for anything else (a hand-edited line must not run a task by
// accident).
std::optional<int> TaskNumber(QStringView text);

// A date in the system's short date format, as assigned-time tasks store it.
QString ShortDateText(QDate date);
// The date that `text` names in the system's short date format; invalid when
// it does not read as one (the format may have changed since it was written).
// Two-digit years are taken as this century's.
QDate ReadShortDate(const QString& text);
