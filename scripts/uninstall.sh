#!/usr/bin/env bash
# Removes what "cmake --install build --prefix PREFIX" installed there: the program folder
# (PREFIX/lib/vxterminal, found through the command's link, with any folder an install left
# beside it), the commands vxterminal and vxsimbroker in PREFIX/bin, the desktop entry and
# the icons. The trader's files stay unless --with-my-files is given: then this user's own
# go too (the terminal's user folder $XDG_DATA_HOME/VxTerminal, the simulated broker's days
# $XDG_DATA_HOME/vxsimbroker, and vxsimbroker-TRADE-MD beside it of run.sh --ports, each with
# the record FOLDER.given the broker keeps beside it, and the
# private temporary folder); other users' are never
# touched; a folder of those that a running program still uses (a terminal, a broker)
# stays, named, until it ends. It removes what it can, names what it could not (and ends
# with status 1 then), and warns of a terminal or broker of this install that is running,
# of this version or an earlier one. It reads and writes nothing of a build folder, so it
# runs from any checkout, another user's too.
#
#   scripts/uninstall.sh [PREFIX] [--with-my-files]      (PREFIX: default ~/.local)
set -uo pipefail
prefix="" mine=no
for arg in "$@"; do
  case "$arg" in
    --with-my-files) mine=yes ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "uninstall.sh: unknown option $arg (see --help)" >&2; exit 2 ;;
    *) prefix=$arg ;;
  esac
done
prefix=${prefix:-$HOME/.local}
prefix=${prefix%/}
# A relative prefix is taken from the current folder, as the install took it.
case "$prefix" in /*) ;; *) prefix=$PWD/$prefix ;; esac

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

# The terminals and brokers of this install that run, one a line: "command pid user
# version" (install-processes.sh beside this script).
running() { bash "$(dirname "$0")/install-processes.sh" "$prefix" "$program"; }

# The processes that keep the folder in use (a file in it open, or a socket in it that
# they listen on, among those whose files this user may see; a lock on a file in it, of
# any process: the kernel's table of locks names them to every user), one pid a line.
users_of() {
  local inode
  {
    find /proc/[0-9]*/fd -maxdepth 1 -lname "$1/*" 2>/dev/null
    find "$1" -xdev -type f -printf '%i\n' 2>/dev/null | awk '
      NR == FNR { inode[$1] = 1; next }
      $2 == "FLOCK" { n = split($6, id, ":"); if (id[n] in inode) print "/proc/" $5 "/fd" }' - /proc/locks
    for inode in $(awk -v folder="$1/" 'index($8, folder) == 1 { print $7 }' /proc/net/unix 2>/dev/null); do
      find /proc/[0-9]*/fd -maxdepth 1 -lname "socket:\[$inode\]" 2>/dev/null
    done
  } | cut -d/ -f3 | sort -un
}
# "vxterminal (pid 12)" of a pid.
named() { echo "$(cat "/proc/$1/comm" 2>/dev/null) (pid $1)"; }

installed=yes
if [ ! -e "$program/vxterminal.installed" ]; then
  echo "uninstall.sh: $program holds no installed terminal (no vxterminal.installed); no program was removed." >&2
  [ "$mine" = yes ] || exit 1
  installed=no
else
  program=$(cd "$program" && pwd -P)
fi

if [ "$installed" = yes ]; then
  while read -r command pid user version; do
    [ -n "$pid" ] || continue
    case "$version" in
      this) version="this version" ;;
      *) version="the earlier version, which an update replaced" ;;
    esac
    echo "uninstall.sh: warning: $command (pid $pid, user $user, $version) is running from this install: it goes on" \
         "until it ends, and keeps writing its files. End it (the terminal: 系统 > 退出; the broker: Ctrl-C) to be done" \
         "with it." >&2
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
# The private temporary folder, in $TMPDIR where it names a folder, as the terminal has it.
temp=${TMPDIR:-/tmp}
case "$temp" in /*) [ -d "$temp" ] || temp=/tmp ;; *) temp=/tmp ;; esac
temp=$temp/vxterminal-$(id -u)
kept=()  # the trader's folders that a running program keeps in use
if [ "$mine" = yes ]; then
  for folder in "$data/VxTerminal" "$data/vxsimbroker" "$data"/vxsimbroker-[0-9]*-[0-9]* "$temp"; do
    [ -e "$folder" ] || continue
    case "$folder" in *.given|*.given.new) continue ;; esac
    # A running terminal or broker would write its folder again: it stays until they end.
    # The terminal's own files are not to be seen by its user: this user's terminals keep
    # its user folder and temporary folder.
    pids=$(users_of "$folder")
    case "$folder" in
      "$data/VxTerminal"|"$temp")
        pids+=$'\n'$(running | awk -v user="$(id -un)" '$1 == "vxterminal" && $3 == user { print $2 }') ;;
    esac
    holders=$(for pid in $(echo "$pids" | sort -un); do named "$pid"; done | paste -sd, - | sed 's/,/ and /g')
    if [ -n "$holders" ]; then
      kept+=("$folder")
      echo "uninstall.sh: kept $folder: in use by $holders, which would write it again." \
           "End it (the terminal: 系统 > 退出; the broker: Ctrl-C), then run this again with --with-my-files." >&2
    else
      remove "$folder"
      # The record of what a broker gave, kept beside its folder, goes with the folder.
      for record in "$folder.given" "$folder.given.new"; do
        if [ -e "$record" ] || [ -L "$record" ]; then remove "$record"; fi
      done
    fi
  done
else
  # Named, as --with-my-files would remove them: the terminal's files and the broker's days,
  # those of run.sh --ports beside them too.
  yours=()
  for folder in "$data/VxTerminal" "$data/vxsimbroker" "$data"/vxsimbroker-[0-9]*-[0-9]*; do
    case "$folder" in *.given|*.given.new) continue ;; esac
    [ -e "$folder" ] && yours+=("$folder")
  done
  if [ ${#yours[@]} -gt 0 ]; then
    echo "Kept your files (the terminal's settings, server list and logs; the simulated broker's days):" \
         "${yours[*]}; --with-my-files removes them."
  fi
fi

[ ${#left[@]} -eq 0 ] && [ ${#kept[@]} -eq 0 ] && exit 0
[ ${#left[@]} -eq 0 ] && exit 1
echo "uninstall.sh: could not remove, this user may not:" >&2
for path in "${left[@]}"; do
  echo "  $path" >&2
  # The folders in it that this user may not write hold what stays.
  find "$path" -type d ! -writable -printf "    (in %p, owned by %u)\n" >&2 2>/dev/null
done
echo "Remove them as their owner (for one: sudo rm -rf ${left[*]})." >&2
exit 1
