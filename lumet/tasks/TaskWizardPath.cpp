// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskWizardPath.h"

#include "TaskLine.h"

#include <algorithm>
#include <array>
#include <span>

namespace TaskWizardPath {

namespace {

// Finds the page before or after a given one on the page list of an action. next() and back() both
// take the list from pathOf, search it for the page and step one place, so a change to an array
// changes both directions. A page may stand in a list only once, since the search stops at the
// first match.
constexpr std::array kPowerPath{0, 1, 2, 3, 8};
constexpr std::array kProgramPath{0, 1, 2, 3, 4, 8};
constexpr std::array kAlarmPath{0, 1, 2, 3, 5, 8};
constexpr std::array kHintPath{0, 1, 2, 3, 6, 7, 8};

std::span<const int> pathOf(int action)
{
    switch (action) {
    case TaskAction::RunProgram:
        return kProgramPath;
    case TaskAction::AlarmClock:
        return kAlarmPath;
    case TaskAction::Hint:
        return kHintPath;
    default: // turn off, restart
        return kPowerPath;
    }
}

} // namespace

std::optional<int> next(int action, int page)
{
    const std::span<const int> path = pathOf(action);
    const auto at = std::find(path.begin(), path.end(), page);
    // For Hint, page 6 gives 7, while page 4 is not found and page 8 is last.
    if (at == path.end() || at + 1 == path.end())
        return std::nullopt;
    return *(at + 1);
}

std::optional<int> back(int action, int page)
{
    const std::span<const int> path = pathOf(action);
    const auto at = std::find(path.begin(), path.end(), page);
    if (at == path.end() || at == path.begin())
        return std::nullopt;
    return *(at - 1);
}

} // namespace TaskWizardPath
