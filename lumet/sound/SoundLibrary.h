// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class ILibraryLoader;
class IMessageBox;
class QWidget;

// The one way into the sound library: every call loads it by name, looks up
// the entry point, calls it and unloads it again. A library that does not
// load, or an entry point it lacks, is reported with a plain message.
class SoundLibrary
{
public:
    SoundLibrary(ILibraryLoader& loader, IMessageBox& messages, QWidget* owner = nullptr);

    static QString fileName();          // "libSound.so"
    static QString loadFailedMessage(); // "Failed to load 'Sound.dll'."
    static QString noEntryMessage();    // "Failed to get the address of function."

    // Indices go through unchecked (-1 included); the library ignores the
    // ones it does not have.
    void playDing(int index, int count);
    void playRing(int index);
    void playWave(const QString& path);
    // The display names, entry i naming sound i; empty when the library or
    // the entry point is missing (after its message).
    QStringList dingNames();
    QStringList ringNames();
    // Both lists with a single load, as the options dialog fills its two
    // combo boxes: one message per missing entry point, or one load message.
    void nameLists(QStringList& dings, QStringList& rings);

private:
    template <typename Proc, typename Call> void callEntry(const char* entry, Call call);
    void showMessage(const QString& text);

    ILibraryLoader& m_loader;
    IMessageBox& m_messages;
    QWidget* m_owner;
};
