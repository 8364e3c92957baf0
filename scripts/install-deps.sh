#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when missing.
set -euo pipefail

# libxcb1-dev and x11proto-dev: hot keys registered with an X11 desktop; xvfb: the X server
# of the journeys and of the hot-key tests; libxcb-xtest0-dev: keys and clicks sent through
# the X server in those tests and in the desktop journeys.
# qt6-translations-l10n: Qt's own dialogs in Chinese; desktop-file-utils: the check of
# the desktop entry. libcrypt-dev: the simulated broker's password hashes (yescrypt);
# libdeflate-dev: the CRC-32 of the broker's data files;
# ccache: the README test's copy of the checkout builds from the cache; poppler-utils:
# the text of printed pages (pdftotext) in the print test; openbox, icewm, xfwm4 (with
# dbus-daemon for its settings service), i3-wm, fluxbox, fvwm, metacity, herbstluftwm,
# kwin-x11 (with kwin-style-breeze, the title bars it draws by default), awesome and jwm,
# and x11-utils: the window managers of the desktop journeys, and their check;
# tigervnc-standalone-server (Xvnc) and x11-xserver-utils (xrandr): a screen the journeys
# change while the terminal runs. lld: a faster linker.
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev lld pkg-config ccache
  libboost-dev libtinyxml-dev libcrypt-dev libdeflate-dev libxslt1-dev qt6-base-dev libxcb1-dev x11proto-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev xvfb libxcb-xtest0-dev
  fonts-wqy-microhei fonts-wqy-zenhei tzdata desktop-file-utils poppler-utils
  openbox icewm xfwm4 i3-wm fluxbox fvwm metacity herbstluftwm dbus-daemon x11-utils
  tigervnc-standalone-server x11-xserver-utils kwin-x11 kwin-style-breeze awesome jwm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  # Without sudo only root can install them: the packages and the command, named.
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: these packages are missing: ${missing[*]}" >&2
    echo "install-deps.sh: installing them takes root, and there is no sudo here. As root, run:" >&2
    echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
    echo "install-deps.sh: (or run $0 as root), then run this again." >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another apt may hold the package lock (the automatic updates right after boot, a
# software centre): apt waits for it, saying which program holds it, up to 15 minutes.
apt=($sudo apt-get -o DPkg::Lock::Timeout=900)
if ! "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; then
  "${apt[@]}" update
  "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
fi
