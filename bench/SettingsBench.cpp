// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings store costs where it is used often: the backdrop watch
// reads the two desktop keys after each change the desktop tells of (and
// once a second on a desktop that tells nothing); dialogs read the Lumet key
// on every opening; options OK writes a dozen values. Each figure is printed with
// its ratio to reading the settings file's bytes once, measured in the same
// run. Then the cost of a file of many values: opening the key, reading one
// value and writing one, at 10,000 and at 40,000 values, which must grow no
// more than linearly (at most 5x for 4x the values; the bench fails
// otherwise). Run by hand: build/bench/bench_settings [rounds]
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/x11/FileRegistryStorage.h"
#include "platform/x11/X11DesktopAppearance.h"
#include "shared/Registry.h"
#include "shared/SettingsKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using namespace SettingsKeys;

// One untimed call comes first, so body runs rounds + 1 times. The result is the mean of the timed
// calls only, and it needs a rounds value above zero because the total is divided by it.
double microsPerRound(int rounds, const std::function<void()>& body)
{
    body(); // warm up caches and lazy connections
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        body();
    // Nanoseconds become microseconds before the division: 2000 rounds in 50,000,000 ns give 25 us
    // a round.
    return static_cast<double>(timer.nsecsElapsed()) / 1000.0 / rounds;
}

// The baseline must be in microseconds too. A 1 s tick is 1,000,000 us, so dividing by 10000 gives
// a percentage: 250 us against a baseline of 50 prints 5.00x and 0.0250%.
void report(const char* what, double micros, double baseline)
{
    std::printf("%-44s %10.1f us  %8.2fx baseline  %7.4f%% of a 1 s tick\n", what, micros,
                micros / baseline, micros / 10000.0);
}

// One tick of the watch: both keys are opened anew and the values read are dropped, since only the
// time counts. Closing the key at the end makes each round start from the same state.
void poll(TRegistry& key)
{
    key.SetRootKey(RootKey::CurrentUser);
    if (key.OpenKey(DesktopKey, false))
        ReadStringOr(key, Wallpaper, QString());
    if (key.OpenKey(ColorsKey, false))
        ReadStringOr(key, Background, QString());
    key.CloseKey();
}

// A settings file of `count` values in lumet's key, as an export holds them.
QByteArray manyValues(int count)
{
    QByteArray out = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n";
    for (int i = 0; i < count; ++i)
        out += "\"Value" + QByteArray::number(i) + "\"=\"text of value " + QByteArray::number(i) +
               "\"\r\n";
    return out;
}

// Milliseconds to open the key of a file of `count` values, read its last
// value and write one (the best of three); a negative figure when any of it
// did not happen.
double openReadWriteMillis(const QString& dir, int count)
{
    const QString path = dir + QStringLiteral("/many-") + QString::number(count) + ".reg";
    double best = -1;
    for (int round = 0; round < 3; ++round) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(manyValues(count)) < 0)
            return -1;
        file.close();
        FileRegistryStorage storage(path);
        TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
        QElapsedTimer timer;
        timer.start();
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(LumetKey, false))
            return -1;
        const QString last = QStringLiteral("Value") + QString::number(count - 1);
        if (key.ReadString(last) != QStringLiteral("text of value ") + QString::number(count - 1))
            return -1;
        key.WriteInteger(Left, round);
        if (!key.OpenKey(LumetKey, false) || key.ReadInteger(Left) != round)
            return -1;
        const double millis = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        best = best < 0 ? millis : qMin(best, millis);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Orvane/registry.reg"));
    FileRegistryStorage storage(path);
    FakeDesktopAppearance silentDesktop;
    FakeDesktopAppearance answeringDesktop;
    answeringDesktop.picture = QStringLiteral("file:///usr/share/backgrounds/default.png");
    answeringDesktop.colour = QStringLiteral("2 60 136");

    // A file as lumet leaves it after some use.
    {
        TRegistry key(RegistryBackends{&storage, nullptr, &silentDesktop});
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(LumetKey, true))
            return 1;
        key.WriteString(ApplicationDir, QStringLiteral("/opt/lumet/"));
        key.WriteString(ScreenSaverFile, QStringLiteral("/opt/lumet/ScreenSaver/one.swf"));
        for (const QString& name :
             {ScreenPlayMode, ScreenRestore, ScreenPlayCount, ScreenPlayTime, LumetPlayMode,
              ClockSound, ClockDingIndex, ClockRingIndex, Left, Top})
            key.WriteInteger(name, 1);
        for (const QString& name : {ShowLumet, AlarmClock, StartTask})
            key.WriteBool(name, true);
        key.WriteString(LumetFile, QStringLiteral("/opt/lumet/Lumets/default.swf"));
        key.WriteString(ClockMusicFile, QStringLiteral("/home/user/Music/chime.mp3"));
        key.WriteString(
            ScreenPassword,
            QStringLiteral(
                "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2hoYXNoaGFzaGhhc2g"));
        key.SetRootKey(RootKey::CurrentUser);
        key.OpenKey(DesktopKey, true);
        key.WriteString(Wallpaper, QStringLiteral("/home/user/Pictures/wall.png"));
    }

    const double baseline = microsPerRound(rounds, [&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    });
    std::printf("settings file: %lld bytes, %d rounds\n",
                static_cast<long long>(QFile(path).size()), rounds);
    report("baseline: read the file's bytes", baseline, baseline);

    TRegistry answering(RegistryBackends{&storage, nullptr, &answeringDesktop});
    report("poll desktop keys, desktop answers", microsPerRound(rounds, [&] { poll(answering); }),
           baseline);

    TRegistry silent(RegistryBackends{&storage, nullptr, &silentDesktop});
    report("poll desktop keys, stored values", microsPerRound(rounds, [&] { poll(silent); }),
           baseline);

    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        X11DesktopAppearance x11;
        TRegistry real(RegistryBackends{&storage, nullptr, &x11});
        report("poll desktop keys, this X session", microsPerRound(rounds, [&] { poll(real); }),
               baseline);
    } else {
        std::printf("(no DISPLAY: the X session poll is not measured)\n");
    }

    TRegistry reader(RegistryBackends{&storage, nullptr, nullptr});
    report("open the Lumet key and read 18 values",
           microsPerRound(rounds,
                          [&] {
                              reader.SetRootKey(RootKey::LocalMachine);
                              if (reader.OpenKey(LumetKey, true)) {
                                  for (const QString& name :
                                       {ApplicationDir, ScreenSaverFile, LumetFile, ClockMusicFile})
                                      ReadStringOr(reader, name, QString());
                                  for (const QString& name :
                                       {ScreenPlayMode, ScreenRestore, ScreenPlayCount,
                                        ScreenPlayTime, LumetPlayMode, ClockSound, ClockDingIndex,
                                        ClockRingIndex, Left, Top})
                                      ReadIntegerOr(reader, name, 0);
                                  for (const QString& name : {ShowLumet, AlarmClock, StartTask})
                                      ReadBoolOr(reader, name, false);
                              }
                              reader.CloseKey();
                          }),
           baseline);

    int n = 0;
    const int writeRounds = qMax(1, rounds / 20);
    report("write one value (lock, rewrite, fsync)",
           microsPerRound(writeRounds,
                          [&] {
                              reader.SetRootKey(RootKey::LocalMachine);
                              if (reader.OpenKey(LumetKey, true))
                                  reader.WriteInteger(Left, ++n);
                              reader.CloseKey();
                          }),
           baseline);

    const double small = openReadWriteMillis(dir.path(), 10000);
    const double large = openReadWriteMillis(dir.path(), 40000);
    if (small <= 0 || large <= 0) {
        std::printf("FAILED: the file of many values could not be opened, read and written\n");
        return 1;
    }
    const double growth = large / small;
    std::printf("open, read one, write one: 10,000 values %8.1f ms, 40,000 values %8.1f ms: "
                "%.2fx (at most 5x)\n",
                small, large, growth);
    if (growth > 5.0) {
        std::printf("FAILED: the settings file reads and writes worse than linearly\n");
        return 1;
    }
    return 0;
}
