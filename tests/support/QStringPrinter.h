// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Lets GoogleTest show a QString (or a list of them) as its text in a failure
// message instead of the bytes of the object. Found by argument-dependent
// lookup; every test file gets it through the compiler (support/CMakeLists).
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            *os << ", ";
        PrintTo(texts[i], os);
    }
    *os << '}';
}
