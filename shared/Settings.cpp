// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"

#include "Errors.h"

namespace Settings {

bool ReadReporting(const std::function<void()>& read, const Report& report)
{
    try {
        read();
        return true;
    } catch (const Exception& e) {
        if (report)
            report(e.message());
    } catch (const std::exception& e) {
        if (report)
            report(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace Settings
