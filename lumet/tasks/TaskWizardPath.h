// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// The task wizard's page order, apart from its widgets. Pages: 0 action,
// 1 title, 2 cycle, 3 time, 4 program, 5 ring, 6 hint, 7 hint sound,
// 8 finish. Every action passes 0-3 and ends on 8; in between it visits the
// page its Content needs (turn off and restart none, hint two).
namespace TaskWizardPath {

constexpr int FinishPage = 8;

// Where Next goes from `page` for action `action` (TaskAction); nullopt on the
// last page and on a page that is not on the action's path.
std::optional<int> next(int action, int page);
// Where Back goes: the reverse of next().
std::optional<int> back(int action, int page);

} // namespace TaskWizardPath
