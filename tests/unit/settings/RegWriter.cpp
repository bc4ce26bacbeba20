// SPDX-License-Identifier: GPL-3.0-or-later
// Writes settings the way the programs do, from a process of its own, so that
// tests can run several writers at once or kill one half-way.
//
//   lumet_regwriter <file> <prefix> <count> [<padding bytes>]
//
// For i in 0..count-1 writes "<prefix><i>" = "<prefix><i>" (padded) and
// "Shared" = "<prefix><i>". A count of 0 writes for ever. Prints "started"
// after the first write.
#include "platform/x11/FileRegistryStorage.h"
#include "shared/Errors.h"
#include "shared/Registry.h"
#include "shared/SettingsKeys.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <file> <prefix> <count> [<padding bytes>]\n", argv[0]);
        return 2;
    }
    FileRegistryStorage storage(QString::fromLocal8Bit(argv[1]));
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const long count = std::atol(argv[3]);
    const QString padding(argc > 4 ? std::atoi(argv[4]) : 0, QLatin1Char('x'));

    TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    try {
        for (long i = 0; count == 0 || i < count; ++i) {
            if (!key.OpenKey(SettingsKeys::LumetKey, true)) {
                std::fprintf(stderr, "cannot open the key\n");
                return 1;
            }
            const QString name = prefix + QString::number(count == 0 ? i % 4 : i);
            key.WriteString(name, name + padding);
            key.WriteString(QStringLiteral("Shared"), prefix + QString::number(i));
            key.CloseKey();
            if (i == 0) {
                std::printf("started\n");
                std::fflush(stdout);
            }
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
