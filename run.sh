#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing for building and running, builds the programs (not
# the tests), and starts lumet.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh
# A fresh tree leaves the tests out (their packages are test.sh's); a tree
# that test.sh has set up keeps them, and only the programs are built here.
tests_option=()
if [ ! -f build/CMakeCache.txt ]; then tests_option=(-DLUMET_BUILD_TESTS=OFF); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests_option[@]}"
cmake --build build --target programs -j "$(nproc)"

# Chromium (inside Qt WebEngine) refuses to start as root with its sandbox on.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
exec build/app/lumet
