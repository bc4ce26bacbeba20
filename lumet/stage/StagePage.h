// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The stage page template, the program resource "SHOWFLASHHTML" of type
// "HTM" (its name matched without regard to letter case). Throws EFOpenError
// naming it when the program carries no such resource.
QString LoadStageTemplate();

// `templateText` with its placeholders filled: "flashbg.jpg" by the backdrop
// file's URL, "iniflash.swf" by the movie's URL, "nWidth" and "nHeight" by
// the stage size. The template is read once from start to end, so text that
// a value brings in is never taken for a placeholder.
QString FillStagePage(const QString& templateText, const QString& backdropFile,
                      const QString& movieFile, int width, int height);

// The page of a stage through which the desktop itself shows (a compositing
// manager draws what lies below the window): `templateText` filled as
// FillStagePage does, but with no backdrop at all, and the page's own
// background transparent, so only the movie is drawn.
QString FillTranslucentStagePage(const QString& templateText, const QString& movieFile, int width,
                                 int height);

// `path` as a file:// URL that can stand inside a quoted HTML attribute: every
// character that would end the attribute, start markup or change the URL's
// meaning (quotes, "<", "&", "#", "%", "?", spaces, non-ASCII letters) is
// encoded.
QString FileUrlForAttribute(const QString& path);
