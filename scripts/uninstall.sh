#!/usr/bin/env bash
# Removes what "cmake --install build --prefix PREFIX" installed there: the program folder
# (PREFIX/lib/vxterminal, found through the command's link, with any folder an install left
# beside it), the commands vxterminal and vxsimbroker in PREFIX/bin, the desktop entry and
# the icons. The trader's files stay unless --with-my-files is given: then this user's own
# go too (the terminal's user folder $XDG_DATA_HOME/VxTerminal, the simulated broker's days
# $XDG_DATA_HOME/vxsimbroker, and the private temporary folder); other users' are never
# touched. It removes what it can, names what it could not (and ends with status 1 then),
# and warns of a terminal or broker of this install that is running. It reads and writes
# nothing of a build folder, so it runs from any checkout, another user's too.
#
#   scripts/uninstall.sh [PREFIX] [--with-my-files]      (PREFIX: default ~/.local)
set -uo pipefail
prefix="" mine=no
for arg in "$@"; do
  case "$arg" in
    --with-my-files) mine=yes ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

left=()  # what could not be removed
# Removes a file, link or folder; what stays is noted, not told line by line.
remove() {
  rm -rf -- "$1" 2>/dev/null
  if [ -e "$1" ] || [ -L "$1" ]; then
    left+=("$1")
  else
    echo "Removed: $1"
  fi
}

# The terminal and the broker of this install that run (their process, and its user): they
# go on from the removed files until they end, and write their files again.
running() {
  local proc command
  for proc in /proc/[0-9]*; do
    for command in vxterminal vxsimbroker; do
      if [ "$proc/exe" -ef "$program/$command" ]; then
        echo "$command (pid ${proc#/proc/}, user $(stat -c %U "$proc" 2>/dev/null))"
      fi
    done
  done
}

installed=yes
if [ ! -e "$program/vxterminal.installed" ]; then
  echo "uninstall.sh: $program holds no installed terminal (no vxterminal.installed); no program was removed." >&2
  [ "$mine" = yes ] || exit 1
  installed=no
else
  program=$(cd "$program" && pwd -P)
fi

if [ "$installed" = yes ]; then
  while read -r process; do
    [ -n "$process" ] || continue
    echo "uninstall.sh: warning: $process is running from this install: it goes on until it ends, and keeps" \
         "writing its files. End it (the terminal: 系统 > 退出; the broker: Ctrl-C) to be done with it." >&2
  done < <(running)
  for command in vxterminal vxsimbroker; do
    link=$prefix/bin/$command
    if [ -L "$link" ] && [ "$(readlink -f "$link")" = "$program/$command" ]; then remove "$link"; fi
  done
  entry=$prefix/share/applications/vxterminal.desktop
  if [ -f "$entry" ] && grep -qx "Exec=$prefix/bin/vxterminal" "$entry"; then remove "$entry"; fi
  for icon in "$prefix"/share/icons/hicolor/*/apps/vxterminal.png; do
    [ -f "$icon" ] || continue
    remove "$icon"
    # The size's folders when nothing else is left in them; the theme's folder stays.
    rmdir "$(dirname "$icon")" "$(dirname "$(dirname "$icon")")" 2>/dev/null || true
  done
  for folder in "$program" "$program.new" "$program.old" "$program".old-*; do
    [ -e "$folder" ] && remove "$folder"
  done
fi

data=${XDG_DATA_HOME:-$HOME/.local/share}
if [ "$mine" = yes ]; then
  for folder in "$data/VxTerminal" "$data/vxsimbroker" "${TMPDIR:-/tmp}/vxterminal-$(id -u)"; do
    [ -e "$folder" ] && remove "$folder"
  done
elif [ -e "$data/VxTerminal" ]; then
  echo "Kept your files in $data/VxTerminal (settings, server list, logs); --with-my-files removes them."
fi

[ ${#left[@]} -eq 0 ] && exit 0
echo "uninstall.sh: could not remove, this user may not:" >&2
for path in "${left[@]}"; do
  echo "  $path" >&2
  # The folders in it that this user may not write hold what stays.
  find "$path" -type d ! -writable -printf "    (in %p, owned by %u)\n" >&2 2>/dev/null
done
echo "Remove them as their owner (for one: sudo rm -rf ${left[*]})." >&2
exit 1
