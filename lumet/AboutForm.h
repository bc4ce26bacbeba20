// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/ui/AboutBox.h"

namespace lumet {

// lumet's About box, shown modally by the tray menu's "About ..." command.
class TAboutForm : public AboutBox
{
    Q_OBJECT

public:
    explicit TAboutForm(IProgramLauncher& launcher, QWidget* parent = nullptr);

    static QUrl makerAddress();
};

} // namespace lumet
