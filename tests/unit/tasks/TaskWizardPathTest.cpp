// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard's page paths: Next walks each action's pages to the last one,
// Back walks them back, and a page off the path goes nowhere.
#include "lumet/tasks/TaskWizardPath.h"
#include "lumet/tasks/TaskLine.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

struct PathCase
{
    const char* what;
    int action;
    std::vector<int> pages;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.what;
}

class WizardPath : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(WizardPath, nextAndBackWalkThePath)
{
    const auto& [what, action, pages] = GetParam();
    std::vector<int> forward{0};
    // Bounded, so that a cycle in the paths fails instead of hanging.
    while (forward.size() < 20)
        if (const auto page = TaskWizardPath::next(action, forward.back()))
            forward.push_back(*page);
        else
            break;
    EXPECT_EQ(forward, pages);

    std::vector<int> backward{TaskWizardPath::FinishPage};
    while (backward.size() < 20)
        if (const auto page = TaskWizardPath::back(action, backward.front()))
            backward.insert(backward.begin(), *page);
        else
            break;
    EXPECT_EQ(backward, pages);

    for (int page = 0; page <= 8; ++page) {
        if (std::find(pages.begin(), pages.end(), page) != pages.end())
            continue;
        EXPECT_FALSE(TaskWizardPath::next(action, page)) << "page " << page;
        EXPECT_FALSE(TaskWizardPath::back(action, page)) << "page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, WizardPath,
    ::testing::Values(PathCase{"turnOff", TaskAction::TurnOff, {0, 1, 2, 3, 8}},
                      PathCase{"restart", TaskAction::Restart, {0, 1, 2, 3, 8}},
                      PathCase{"runProgram", TaskAction::RunProgram, {0, 1, 2, 3, 4, 8}},
                      PathCase{"alarmClock", TaskAction::AlarmClock, {0, 1, 2, 3, 5, 8}},
                      PathCase{"hint", TaskAction::Hint, {0, 1, 2, 3, 6, 7, 8}}),
    caseName<PathCase>);

} // namespace
