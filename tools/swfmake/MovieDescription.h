// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Movie.h"

#include <QString>

#include <stdexcept>

namespace swfmake {

// A description that cannot be read; what() names the line.
class DescriptionError : public std::runtime_error
{
public:
    DescriptionError(int line, const QString& message);
    int line() const { return m_line; }

private:
    int m_line;
};

// Reads a movie description. One statement per line, `#` starts a comment,
// coordinates are pixels (y down), colours #rrggbb or #rrggbbaa:
//
//   movie width=160 height=180 rate=24 frames=96 [version=10]
//   background #rrggbb          (none: transparent stage)
//   compress                    (write "CWS")
//   stop FRAME                  (the movie stops itself on FRAME)
//   shape NAME [fill=COLOUR] [line=WIDTH:COLOUR]
//     move X Y | line X Y | curve CX CY X Y | close
//     arc CX CY RX RY FROM_DEG TO_DEG
//     ellipse CX CY RX RY | circle CX CY R | rect X Y W H | roundrect X Y W H R
//   end
//   object NAME [shape=S depth=D] [parent=P] [frames=A-B] [x= y= sx= sy= s= rot=]
//     key FRAME [x= y= sx= sy= s= rot=] [ease=smooth|linear|step]
//   end
//
// Angles are degrees, clockwise on screen. Attributes on the object line are
// a key on frame 1.
Movie parseMovieDescription(const QString& text);

} // namespace swfmake
