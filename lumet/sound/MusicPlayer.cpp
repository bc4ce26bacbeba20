// SPDX-License-Identifier: GPL-3.0-or-later
#include "MusicPlayer.h"

#include "PluginApi.h"

#include <QFile>
#include <utility>

// The host callbacks of the input module. The plug-in may call them from its
// own threads, so they ignore their arguments and touch no program state.
extern "C" {
static void stubSAVSAInit(int, int) {}
static void stubSAVSADeInit() {}
static void stubSAAddPCMData(void*, int, int, int) {}
static int stubSAGetMode()
{
    return 0;
}
static void stubSAAdd(void*, int, int) {}
static void stubVSAAddPCMData(void*, int, int, int) {}
static int stubVSAGetMode(int*, int*)
{
    return 0;
}
static void stubVSAAdd(void*, int) {}
static void stubVSASetInfo(int, int) {}
static int stubDspIsActive()
{
    return 0;
}
static int stubDspDoSamples(short*, int, int, int, int)
{
    return 0;
}
static void stubEQSet(int, char*, int) {}
static void stubSetInfo(int, int, int, int) {}
}

MusicPlayer::MusicPlayer(ILibraryLoader& loader) : m_loader(loader) {}

MusicPlayer::~MusicPlayer()
{
    // A decoder thread must not outlive the code it runs.
    unload();
}

QString MusicPlayer::inputFileName()
{
    return QStringLiteral("in_mp3.so");
}

QString MusicPlayer::outputFileName()
{
    return QStringLiteral("out_wave.so");
}

bool MusicPlayer::load(quintptr mainWindow)
{
    unload();
    m_inLibrary = m_loader.load(inputFileName());
    m_outLibrary = m_loader.load(outputFileName());
    const auto getIn =
        reinterpret_cast<GetInModuleProc>(m_loader.resolve(m_inLibrary, "winampGetInModule2"));
    const auto getOut =
        reinterpret_cast<GetOutModuleProc>(m_loader.resolve(m_outLibrary, "winampGetOutModule"));
    In_Module* in = getIn && getOut ? getIn() : nullptr;
    Out_Module* out = in ? getOut() : nullptr;
    // Every function the host calls must be there before any of them is.
    if (!in || !out || !out->Init || !in->Init || !in->Quit || !in->Play) {
        release();
        return false;
    }

    out->description = "Player";
    // The input library's handle, not the output library's own.
    out->hDllInstance = m_inLibrary;
    out->hMainWindow = mainWindow;
    out->id = 32;
    out->version = 100;
    out->Init();

    in->outMod = out;
    in->hMainWindow = out->hMainWindow;
    in->hDllInstance = out->hDllInstance;
    in->SAVSAInit = &stubSAVSAInit;
    in->SAVSADeInit = &stubSAVSADeInit;
    in->SAAddPCMData = &stubSAAddPCMData;
    in->SAGetMode = &stubSAGetMode;
    in->SAAdd = &stubSAAdd;
    in->VSAAddPCMData = &stubVSAAddPCMData;
    in->VSAGetMode = &stubVSAGetMode;
    in->VSAAdd = &stubVSAAdd;
    in->VSASetInfo = &stubVSASetInfo;
    in->dsp_isactive = &stubDspIsActive;
    in->dsp_dosamples = &stubDspDoSamples;
    in->EQSet = &stubEQSet;
    in->SetInfo = &stubSetInfo;
    in->Init();

    m_in = in;
    return true;
}

void MusicPlayer::unload()
{
    if (m_in)
        m_in->Quit();
    release();
}

void MusicPlayer::release()
{
    m_in = nullptr;
    if (const LibraryHandle library = std::exchange(m_inLibrary, nullptr))
        m_loader.unload(library);
    if (const LibraryHandle library = std::exchange(m_outLibrary, nullptr))
        m_loader.unload(library);
}

void MusicPlayer::play(const QString& path)
{
    if (m_in)
        m_in->Play(QFile::encodeName(path).constData());
}
