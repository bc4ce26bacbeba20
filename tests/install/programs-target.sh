#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The build target `programs` (what run.sh builds) makes every file the build
# puts into the program folder, Ruffle's files included, and nothing of the
# tests or the benchmarks. Usage: programs-target.sh <build folder>
set -eu
cd "$1"
build=$(pwd)
# Each command names what it makes.
commands=$(ninja -t commands programs)
status=0
for file in $(ninja -t targets all | sed -n 's|^\(app/[^:]*\):.*|\1|p') app-folder.stamp; do
  if ! printf '%s\n' "$commands" | grep -qF "$file"; then
    echo "programs does not build $file"
    status=1
  fi
done
extra=$(printf '%s\n' "$commands" | grep -E -- "-o (tests|bench)/|$build/(tests|bench)/" || true)
if [ -n "$extra" ]; then
  echo "programs builds what only the tests or benchmarks need:"
  printf '%s\n' "$extra" | cut -c1-200 | head -10
  status=1
fi
exit $status
