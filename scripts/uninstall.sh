#!/usr/bin/env bash
# Removes what "cmake --install build --prefix PREFIX" installed there: the program folder
# (PREFIX/lib/vxterminal, found through the command's link), the commands vxterminal and
# vxsimbroker in PREFIX/bin, the desktop entry and the icons. The trader's files stay
# unless --with-my-files is given: then this user's own go too (the terminal's user folder
# $XDG_DATA_HOME/VxTerminal, the simulated broker's days $XDG_DATA_HOME/vxsimbroker, and the
# private temporary folder); other users' are never touched. It reads and writes nothing
# of a build folder, so it runs from any checkout, another user's too.
#
#   scripts/uninstall.sh [PREFIX] [--with-my-files]      (PREFIX: default ~/.local)
set -euo pipefail
prefix="" mine=no
for arg in "$@"; do
  case "$arg" in
    --with-my-files) mine=yes ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "uninstall.sh: unknown option $arg (see --help)" >&2; exit 2 ;;
    *) prefix=$arg ;;
  esac
done
prefix=${prefix:-$HOME/.local}
prefix=${prefix%/}

# The program folder the command runs, else the install's usual place.
program=$prefix/lib/vxterminal
if link=$(readlink "$prefix/bin/vxterminal" 2>/dev/null) && [ "${link%/vxterminal}" != "$link" ]; then
  case "$link" in /*) program=${link%/vxterminal} ;; *) program=$prefix/bin/${link%/vxterminal} ;; esac
fi
removed() { echo "Removed: $1"; }
if [ ! -e "$program/vxterminal.installed" ]; then
  echo "uninstall.sh: $program holds no installed terminal (no vxterminal.installed); no program was removed." >&2
  [ "$mine" = yes ] || exit 1
else
  program=$(cd "$program" && pwd -P)
  for command in vxterminal vxsimbroker; do
    link=$prefix/bin/$command
    if [ -L "$link" ] && [ "$(readlink -f "$link")" = "$program/$command" ]; then rm -f "$link"; removed "$link"; fi
  done
  entry=$prefix/share/applications/vxterminal.desktop
  if [ -f "$entry" ] && grep -qx "Exec=$prefix/bin/vxterminal" "$entry"; then rm -f "$entry"; removed "$entry"; fi
  for icon in "$prefix"/share/icons/hicolor/*/apps/vxterminal.png; do
    [ -f "$icon" ] || continue
    rm -f "$icon"
    removed "$icon"
    # The size's folders when nothing else is left in them; the theme's folder stays.
    rmdir "$(dirname "$icon")" "$(dirname "$(dirname "$icon")")" 2>/dev/null || true
  done
  rm -rf "$program" "$program.new" "$program.old"
  removed "$program"
fi

data=${XDG_DATA_HOME:-$HOME/.local/share}
if [ "$mine" = yes ]; then
  for folder in "$data/VxTerminal" "$data/vxsimbroker" "${TMPDIR:-/tmp}/vxterminal-$(id -u)"; do
    if [ -e "$folder" ]; then
      rm -rf "$folder"
      removed "$folder"
    fi
  done
elif [ -e "$data/VxTerminal" ]; then
  echo "Kept your files in $data/VxTerminal (settings, server list, logs); --with-my-files removes them."
fi
