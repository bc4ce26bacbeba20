#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh --tests

jobs=$(nproc)
root=$PWD

# libFuzzer targets need clang; they live in a tree of their own.
cmake -S . -B build-fuzz -G Ninja -DLUMET_FUZZ_ONLY=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j "$jobs"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMET_BUILD_TESTS=ON \
  -DLUMET_FUZZ_BIN_DIR="$root/build-fuzz/tests/fuzz"
cmake --build build -j "$jobs"

ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
