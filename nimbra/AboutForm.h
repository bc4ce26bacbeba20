// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/ui/AboutBox.h"

namespace nimbra {

// The screen saver's About box, opened from its settings dialog.
class TAboutForm : public AboutBox
{
    Q_OBJECT

public:
    explicit TAboutForm(IProgramLauncher& launcher, QWidget* parent = nullptr);

    static QUrl makerAddress();
};

} // namespace nimbra
