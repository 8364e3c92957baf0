#!/usr/bin/env bash
# The terminals and brokers of an install that run, one a line: "command pid user version"
# (version: "this" for the program folder's own, "earlier" for a program folder an update
# moved aside, "<program>.old/vxterminal (deleted)"). Where the program a process runs
# cannot be read (the terminal forbids it, as it forbids core dumps, to any user but root),
# a terminal is known by the lock it holds on the user folder of installed copies
# ($XDG_DATA_HOME/VxTerminal, from the kernel's table of locks, which every user may read),
# however it was started (./vxterminal, a copy), or else by its command line naming the
# command; it runs the earlier version when it started before the program folder was put
# in place. The uninstall and the install name them.
#
#   scripts/install-processes.sh PREFIX PROGRAM_FOLDER
set -uo pipefail
prefix=$1 program=$2
boot=$(awk '$1 == "btime" { print $2 }' /proc/stat) tick=$(getconf CLK_TCK)
installed=$(stat -c %Z "$program" 2>/dev/null || echo 0)
# The processes holding the lock of the installed copies' user folder.
holders=" "
if inode=$(stat -c %i "${XDG_DATA_HOME:-$HOME/.local/share}/VxTerminal/vxterminal.lock" 2>/dev/null); then
  holders+=$(awk -v inode="$inode" '$2 == "FLOCK" { n = split($6, id, ":"); if (id[n] == inode) printf "%s ", $5 }' \
             /proc/locks 2>/dev/null)
fi
for proc in /proc/[0-9]*; do
  # The shell's own read: a process of its own per look made one scan take seconds on a
  # busy machine.
  IFS= read -r command < "$proc/comm" 2>/dev/null || continue
  [ "$command" = vxterminal ] || [ "$command" = vxsimbroker ] || continue
  if exe=$(readlink "$proc/exe" 2>/dev/null); then
    folder=${exe%/*}
    case "$folder" in "$program"|"$program.new"|"$program.old"|"$program".old-*) ;; *) continue ;; esac
    version=this
    [ "$exe" = "$program/$command" ] || version=earlier
  else
    argv0=$(tr '\0' '\n' < "$proc/cmdline" 2>/dev/null | head -n1)
    case "$holders" in
      *" ${proc#/proc/} "*) ;;
      *)
        case "$argv0" in
          "$prefix/bin/$command"|"$program/$command") ;;
          "$command") [ "$(command -v "$command")" = "$prefix/bin/$command" ] || continue ;;
          *) continue ;;
        esac ;;
    esac
    started=$(awk '{ print $22 }' "$proc/stat" 2>/dev/null) || continue
    version=this
    [ $(( boot + started / tick )) -ge "$installed" ] || version=earlier
  fi
  echo "$command ${proc#/proc/} $(stat -c %U "$proc" 2>/dev/null) $version"
done
