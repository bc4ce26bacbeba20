// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundSystem.h"
#include "platform/x11/RegularFile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The form the task wizard writes: decimal digits, a sign allowed.
bool parseRingIndex(const QString& text, int& index)
{
    // The pattern is needed because toInt alone skips surrounding spaces: "_ 3" would otherwise
    // play ring 3.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return false;
    bool ok = false;
    index = text.toInt(&ok, 10); // false when out of the int range
    return ok;
}

} // namespace

// Members are built in declaration order, so m_library and m_music already exist when m_chime
// receives *this.
SoundSystem::SoundSystem(ILibraryLoader& loader, IMessageBox& messages, IClock& clock,
                         QWidget* owner)
    : m_library(loader, messages, owner), m_music(loader), m_chime(*this, clock)
{
}

bool SoundSystem::loadPlugins(quintptr mainWindow)
{
    return m_music.load(mainWindow);
}

void SoundSystem::unloadPlugins()
{
    m_music.unload();
}

QString SoundSystem::extensionOf(const QString& path)
{
    // The folder is cut off first so that its dots do not count: "/a.b/song" gives an empty text,
    // "/a/x.tar.gz" gives ".gz". Without a slash lastIndexOf is -1, and mid(0) keeps the whole
    // path.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

void SoundSystem::PlaySoundFile(const QString& path)
{
    if (path.isEmpty() || !isRegularFile(path))
        return;
    const QString extension = extensionOf(path);
    if (extension.compare(QLatin1String(".mp3"), Qt::CaseInsensitive) == 0)
        m_music.play(path);
    else if (extension.compare(QLatin1String(".wav"), Qt::CaseInsensitive) == 0)
        m_library.playWave(path);
}

void SoundSystem::PlaySoundReference(const QString& text)
{
    // A leading "_" never falls through to the file route, so a relative name like "_a.wav" stays
    // silent, while "_-1" reaches playRing as -1.
    if (text.startsWith(QLatin1Char('_'))) {
        int index = 0;
        if (parseRingIndex(text.mid(1), index))
            m_library.playRing(index);
        return;
    }
    PlaySoundFile(text);
}
