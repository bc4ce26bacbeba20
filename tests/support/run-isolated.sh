#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test command with a throwaway HOME and XDG folders, removed after
# it, so that no test reads or writes the files of the user running it.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/lumet-test.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT
trap 'exit 143' TERM INT
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime"
"$@"
