#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian and npm packages that building and running both
# programs need. Idempotent and non-interactive; safe to run repeatedly.
# With --tests it also installs what the tests, the benchmarks and the Debian
# package need, and the desktops the desktop tests start (Xfce, MATE, KDE
# Plasma, GNOME): test.sh passes it, run.sh does not.
set -euo pipefail
cd "$(dirname "$0")/.."

with_tests=false
if [ "${1:-}" = "--tests" ]; then with_tests=true; fi

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-svg-dev qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev
  libgl-dev libxkbcommon-dev
  zlib1g-dev libsodium-dev libturbojpeg0-dev libmpg123-dev libsdl2-dev libglib2.0-dev
  libx11-dev libx11-xcb-dev libxcb1-dev libxtst-dev libxss-dev libxext-dev libxres-dev libxfixes-dev
  # the icons' sizes, rendered when the build is configured
  librsvg2-bin
  # run (xdg-open opens the maker's address, documents and folders)
  qt6-qpa-plugins libqt6webenginecore6-bin xdg-utils
)

# The tests, the benchmarks and the Debian package.
TEST_PACKAGES=(
  # unit tests, benchmarks, and the libFuzzer tree (clang)
  libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev
  # desktop tests
  xvfb xauth openbox trayer xdotool wmctrl x11-utils x11-xserver-utils hsetroot
  imagemagick fonts-dejavu-core dbus dbus-x11
  # compositing managers for the translucent stage's tests
  picom xcompmgr
  # a headless Wayland session with XWayland (and Qt's own Wayland plug-in,
  # which both programs must not pick there)
  sway xwayland grim qt6-wayland
  # reads menu captions from desktop-test screenshots
  tesseract-ocr tesseract-ocr-eng
  # sound tests
  sox lame
  # kills injected at the renames of a settings step
  strace
  # install and package: the checks of the installed files, the Debian
  # package and its check
  desktop-file-utils appstream man-db dpkg-dev lintian
)

# The users' desktops, headless, for the desktop tests only.
TEST_DESKTOP_PACKAGES=(
  # Xfce
  xfwm4 xfdesktop4 xfce4-panel xfconf xfce4-settings
  # MATE
  marco caja mate-panel mate-settings-daemon
  # KDE Plasma on Wayland, and what its fake-input client is built with
  kwin-wayland plasma-workspace plasma-desktop qtwayland5 plasma-workspace-wayland
  kactivitymanagerd plasma-wayland-protocols qdbus-qt5 libwayland-dev libwayland-bin
  # GNOME on Wayland, bare and with the usual tray extension
  gnome-shell mutter gnome-screenshot gjs gnome-shell-extension-appindicator
)
if $with_tests; then PACKAGES+=("${TEST_PACKAGES[@]}" "${TEST_DESKTOP_PACKAGES[@]}"); fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
# Ruffle's files come from npm; a machine that already has Node.js keeps its own.
if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(nodejs npm); fi
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci is skipped when the installed tree already matches the lock file.
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.lock-stamp 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.lock-stamp
fi
