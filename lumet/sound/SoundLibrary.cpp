// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundLibrary.h"

#include "SoundApi.h"
#include "platform/LibraryLoader.h"
#include "platform/MessageBox.h"

#include <QFile>

extern "C" {
static void appendName(void* context, const char* utf8Name)
{
    // A null name still takes its place, so that entry i keeps naming sound i.
    static_cast<QStringList*>(context)->append(utf8Name ? QString::fromUtf8(utf8Name) : QString());
}
}

namespace {

template <typename Proc>
Proc entryPoint(ILibraryLoader& loader, LibraryHandle library, const char* name)
{
    // The cast checks nothing: Proc must match the signature of the function called name, so the
    // two change together. A null from resolve stays null, which is what the callers test for.
    return reinterpret_cast<Proc>(loader.resolve(library, name));
}

} // namespace

SoundLibrary::SoundLibrary(ILibraryLoader& loader, IMessageBox& messages, QWidget* owner)
    : m_loader(loader), m_messages(messages), m_owner(owner)
{
}

QString SoundLibrary::fileName()
{
    return QStringLiteral("libSound.so");
}

QString SoundLibrary::loadFailedMessage()
{
    return QStringLiteral("Failed to load 'Sound.dll'.");
}

QString SoundLibrary::noEntryMessage()
{
    return QStringLiteral("Failed to get the address of function.");
}

void SoundLibrary::showMessage(const QString& text)
{
    m_messages.showMessage(m_owner, text);
}

// Runs call between the load and the unload, so whatever call obtains from the library must be
// used or copied before it returns. The name lists meet this because appendName copies each text
// into a QString.
template <typename Proc, typename Call> void SoundLibrary::callEntry(const char* entry, Call call)
{
    const LibraryHandle library = m_loader.load(fileName());
    if (library == nullptr) {
        showMessage(loadFailedMessage());
    } else if (const auto proc = entryPoint<Proc>(m_loader, library, entry)) {
        call(proc);
    } else {
        showMessage(noEntryMessage());
    }
    // All three branches end here: a missing entry point still gives its library back, and a
    // failed load passes a null handle. It must follow call, whose function lives in the library.
    m_loader.unload(library);
}

void SoundLibrary::playDing(int index, int count)
{
    callEntry<PlayDingProc>("PlayDing", [&](PlayDingProc proc) { proc(index, count); });
}

void SoundLibrary::playRing(int index)
{
    callEntry<PlayRingProc>("PlayRing", [&](PlayRingProc proc) { proc(index); });
}

void SoundLibrary::playWave(const QString& path)
{
    // Held in a named local because constData points into it and must stay valid until proc
    // returns.
    const QByteArray encoded = QFile::encodeName(path);
    callEntry<PlayWaveProc>("PlayWave", [&](PlayWaveProc proc) { proc(encoded.constData()); });
}

QStringList SoundLibrary::dingNames()
{
    QStringList names;
    // appendName casts its context back to a QStringList pointer, so the address given here must
    // be of exactly that type.
    LumetNameList list{&names, &appendName};
    callEntry<GetDingNameListProc>("GetDingNameList",
                                   [&](GetDingNameListProc proc) { proc(&list); });
    return names;
}

QStringList SoundLibrary::ringNames()
{
    QStringList names;
    LumetNameList list{&names, &appendName};
    callEntry<GetRingNameListProc>("GetRingNameList",
                                   [&](GetRingNameListProc proc) { proc(&list); });
    return names;
}

// Appends to both lists without clearing them, so entry i names sound i only when they come in
// empty. A missing ding entry point does not stop the rings from being filled.
void SoundLibrary::nameLists(QStringList& dings, QStringList& rings)
{
    const LibraryHandle library = m_loader.load(fileName());
    if (library == nullptr) {
        showMessage(loadFailedMessage());
        m_loader.unload(library);
        return;
    }
    const auto getDings = entryPoint<GetDingNameListProc>(m_loader, library, "GetDingNameList");
    const auto getRings = entryPoint<GetRingNameListProc>(m_loader, library, "GetRingNameList");
    LumetNameList dingList{&dings, &appendName};
    LumetNameList ringList{&rings, &appendName};
    if (getDings)
        getDings(&dingList);
    else
        showMessage(noEntryMessage());
    if (getRings)
        getRings(&ringList);
    else
        showMessage(noEntryMessage());
    m_loader.unload(library);
}
