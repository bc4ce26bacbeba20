// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The stored form of the screen-saver password: the empty text for "no
// password", else a salted Argon2id digest ("$argon2id$..."), with a new
// random salt for every password saved. Neither a password nor its digest is
// ever logged or shown.

// The text to store for `password`: empty for the empty password (never a
// digest of it), else a digest. Throws Exception when no digest can be made
// (out of memory).
QString HashPassword(const QString& password);

// Whether `stored` is in the digest form HashPassword() gives.
bool IsPasswordDigest(const QString& stored);

// Whether `typed` passes a guard whose stored form is `stored`: an empty
// stored text asks for no password, so anything passes; a digest is checked
// by recomputing it with its own salt; any other text was stored in the clear
// by an earlier version and must equal `typed` exactly.
bool PasswordMatches(const QString& typed, const QString& stored);
