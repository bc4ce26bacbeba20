// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>

// The menu pictures (16 x 16) by their fixed index, and the program's icon.
// Drawn from vector art at the exact pixel size so that they stay crisp.
class ImageList
{
public:
    enum Index
    {
        About = 0,
        Character = 1,
        LumetFiles = 2,
        ShowLumet = 3,
        ScreenSaver = 4,
        TaskTimer = 5,
        DateTime = 6,
        Options = 7,
        Exit = 8,
        File = 9,
        SelectFile = 10,
        CheckedFile = 11,
        Count = 12,
    };

    ImageList();
    // An empty icon for an index out of range.
    QIcon icon(int index) const;
    int count() const { return static_cast<int>(m_icons.size()); }

    static QIcon programIcon();
    static QPixmap programPixmap(int size);

private:
    QList<QIcon> m_icons;
};
