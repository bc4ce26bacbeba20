// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A sound library and two plug-ins made of plain functions that write what
// they were asked into one shared log, so a test sees the order of events
// across the host, the library and the plug-ins.

#include "PluginApi.h"
#include "SoundApi.h"
#include "platform/fake/FakeLibraryLoader.h"

#include <QStringList>

namespace fakesound {

// Provides plain functions that pose as the sound library and as an input and an output plug-in,
// and registers them with a FakeLibraryLoader. Calls to play, start, stop or fetch a module append
// a line to this one list, so their order can be compared across all parts. The list and the
// plug-in records are function-local statics that live as long as the process, and resetPlugins
// renews the records but not the list.
inline QStringList& log()
{
    static QStringList entries;
    return entries;
}

inline const QStringList& dingNames()
{
    // The third name has a letter outside ASCII, so a wrong decoding of the UTF-8 bytes would
    // show.
    static const QStringList names{QStringLiteral("Bell"), QStringLiteral("Gong"),
                                   QStringLiteral("Glöckchen")};
    return names;
}

inline const QStringList& ringNames()
{
    static const QStringList names{QStringLiteral("Alarm"), QStringLiteral("Siren")};
    return names;
}

inline void PlayDing(int index, int count)
{
    log().append(QStringLiteral("PlayDing %1 %2").arg(index).arg(count));
}
inline void PlayRing(int index)
{
    log().append(QStringLiteral("PlayRing %1").arg(index));
}
inline void PlayWave(const char* path)
{
    log().append(QStringLiteral("PlayWave %1").arg(QString::fromUtf8(path)));
}
inline void GetDingNameList(LumetNameList* list)
{
    // The bytes belong to a temporary that dies when the call returns, so the callback must copy
    // the name if it wants to keep it.
    for (const QString& name : dingNames())
        list->append(list->context, name.toUtf8().constData());
}
inline void GetRingNameList(LumetNameList* list)
{
    for (const QString& name : ringNames())
        list->append(list->context, name.toUtf8().constData());
}

// Registers libSound.so with all five entry points.
inline void installSoundLibrary(FakeLibraryLoader& loader)
{
    loader.addSymbol(QStringLiteral("libSound.so"), "PlayDing", &PlayDing);
    loader.addSymbol(QStringLiteral("libSound.so"), "PlayRing", &PlayRing);
    loader.addSymbol(QStringLiteral("libSound.so"), "PlayWave", &PlayWave);
    loader.addSymbol(QStringLiteral("libSound.so"), "GetDingNameList", &GetDingNameList);
    loader.addSymbol(QStringLiteral("libSound.so"), "GetRingNameList", &GetRingNameList);
}

// The plug-ins' records; reset() gives them their pristine state.
struct Plugins
{
    // The braces zero the record, leaving its function pointers null until something sets them.
    In_Module in{};
    Out_Module out{};
    bool inInitSawHost = false; // outMod and every stub were set before Init
};

inline Plugins& plugins()
{
    static Plugins state;
    return state;
}

inline void outInit()
{
    log().append(QStringLiteral("out.Init"));
}
inline void outQuit()
{
    log().append(QStringLiteral("out.Quit"));
}
inline void inInit()
{
    log().append(QStringLiteral("in.Init"));
    // A reference to the very record getInModule hands out, so it shows what the host has filled
    // in by the time Init runs.
    const In_Module& in = plugins().in;
    // One missing callback, or an outMod pointing to another record, makes the flag false.
    plugins().inInitSawHost = in.outMod == &plugins().out && in.SAVSAInit && in.SAVSADeInit &&
                              in.SAAddPCMData && in.SAGetMode && in.SAAdd && in.VSAAddPCMData &&
                              in.VSAGetMode && in.VSAAdd && in.VSASetInfo && in.dsp_isactive &&
                              in.dsp_dosamples && in.EQSet && in.SetInfo;
}
inline void inQuit()
{
    log().append(QStringLiteral("in.Quit"));
}
inline int inPlay(const char* fn)
{
    log().append(QStringLiteral("in.Play %1").arg(QString::fromUtf8(fn)));
    return 0;
}
inline In_Module* getInModule()
{
    log().append(QStringLiteral("winampGetInModule2"));
    return &plugins().in;
}
inline Out_Module* getOutModule()
{
    log().append(QStringLiteral("winampGetOutModule"));
    return &plugins().out;
}
// Logs the same line as getInModule but yields no module, for a plug-in that loads and then offers
// nothing. installPlugins does not register it.
inline In_Module* getNoInModule()
{
    log().append(QStringLiteral("winampGetInModule2"));
    return nullptr;
}
inline Out_Module* getNoOutModule()
{
    log().append(QStringLiteral("winampGetOutModule"));
    return nullptr;
}

inline void resetPlugins()
{
    // Must come before the assignments below, which it would otherwise wipe. The records keep
    // their addresses, so pointers handed out earlier now see the fresh state.
    plugins() = Plugins{};
    plugins().in.Init = &inInit;
    plugins().in.Quit = &inQuit;
    plugins().in.Play = &inPlay;
    plugins().out.Init = &outInit;
    plugins().out.Quit = &outQuit;
}

// Registers in_mp3.so and out_wave.so with their entry points.
inline void installPlugins(FakeLibraryLoader& loader)
{
    // Discards earlier changes to the records, so a test that alters them has to do so after this
    // call.
    resetPlugins();
    loader.addSymbol(QStringLiteral("in_mp3.so"), "winampGetInModule2", &getInModule);
    loader.addSymbol(QStringLiteral("out_wave.so"), "winampGetOutModule", &getOutModule);
}

} // namespace fakesound
