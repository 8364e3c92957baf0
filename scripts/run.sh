#!/usr/bin/env bash
# Installs what is missing, builds the programs (also those the README's later commands
# use: vxlogin, and the adapter library the install takes), starts the simulated broker
# and then the terminal. When the broker's ports are held by another program it says by
# which, how to run beside it, and stops; when this checkout's broker already runs it
# starts no second one, and the terminal brings a terminal already running forward.
#
#   scripts/run.sh [--ports TRADE,MD] [terminal options]
#
# --ports starts the broker on other ports (beside another broker on the shipped ones),
# keeping its days in a data folder of those ports; the terminal's server is then given
# them in the login box.
set -euo pipefail
cd "$(dirname "$0")/.."
shipped=(41205 41213)  # the trading and market-data fronts of the shipped server list
ports=("${shipped[@]}")
if [ "${1:-}" = --ports ]; then
  if ! [[ "${2:-}" =~ ^([0-9]+),([0-9]+)$ ]] || [ "${BASH_REMATCH[1]}" -lt 1 ] || [ "${BASH_REMATCH[1]}" -gt 65535 ] ||
     [ "${BASH_REMATCH[2]}" -lt 1 ] || [ "${BASH_REMATCH[2]}" -gt 65535 ] || [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ]; then
    echo "run.sh: --ports takes two different ports from 1 to 65535, the trading front's and the market-data front's: --ports 41305,41313" >&2
    exit 2
  fi
  ports=("${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}")
  shift 2
fi
data=${XDG_DATA_HOME:-$HOME/.local/share}/vxsimbroker
[ "${ports[*]}" = "${shipped[*]}" ] || data=$data-${ports[0]}-${ports[1]}
scripts/install-deps.sh
# Only the programs; the folder stays the one the test command builds.
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -- vxsimbroker vxterminal ThostApi vxlogin
bin=$PWD/build/bin

# The socket inode of whatever listens on the loopback port (empty when nothing does).
listening_inode() {
  local hex
  hex=$(printf '%04X' "$1")
  awk -v port=":$hex" '$4 == "0A" && substr($2, length($2) - 4) == port { print $10; exit }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}
# The descriptors, among those of the given /proc/<pid> folders, that are the socket.
sockets() {
  local inode=$1; shift
  find "${@/%//fd}" -maxdepth 1 -lname "socket:\[$inode\]" 2>/dev/null || true
}
# Whether the process holds the socket.
holds() { [ -n "$(sockets "$2" "/proc/$1")" ]; }
# The process listening on the port: its pid, "?" when it is not one this user may see,
# empty when nothing listens.
listener() {
  local inode found
  inode=$(listening_inode "$1")
  [ -n "$inode" ] || return 0
  found=$(sockets "$inode" /proc/[0-9]* | head -n1)
  found=${found#/proc/}
  echo "${found%%/*}" | sed 's/^$/?/'
}
# Whether a socket has the port as its own, in any state (listening, connected, closing):
# a broker could not listen there now.
in_use() {
  local hex
  hex=$(printf '%04X' "$1")
  awk -v port=":$hex" 'substr($2, length($2) - 4) == port { found = 1; exit } END { exit !found }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}
program_of() { local exe; exe=$(readlink "/proc/$1/exe" 2>/dev/null) || true; echo "${exe% (deleted)}"; }
# The terminal of this checkout that runs: the process holding the lock of its user folder
# (the program folder, where it was built), from the kernel's table of locks; empty when
# none does. Its program cannot be read by its user, its lock can.
running_terminal() {
  local inode
  inode=$(stat -c %i "$bin/vxterminal.lock" 2>/dev/null) || return 0
  awk -v inode="$inode" '$2 == "FLOCK" { n = split($6, id, ":"); if (id[n] == inode) { print $5; exit } }' /proc/locks
}

for port in "${ports[@]}"; do
  holder=$(listener "$port")
  [ -n "$holder" ] || continue
  if [ "$holder" != "?" ] && [ "$(program_of "$holder")" = "$bin/vxsimbroker" ]; then
    # This checkout's broker: the terminal goes to it, or brings its terminal forward.
    echo "run.sh: the simulated broker of this checkout already runs (pid $holder); starting no second one."
    exec "$bin/vxterminal" "$@"
  fi
  if [ "$holder" = "?" ]; then
    what="a program of another user"
  else
    what="$(cat "/proc/$holder/comm" 2>/dev/null) (pid $holder, $(program_of "$holder"))"
  fi
  echo "run.sh: port $port is held by $what, so the simulated broker cannot listen there; the terminal is not started." >&2
  # Two free ports to offer, a hundred on at a time.
  free=("${ports[@]}")
  while in_use "${free[0]}" || in_use "${free[1]}"; do
    free=($(( free[0] + 100 )) $(( free[1] + 100 )))
  done
  echo "run.sh: end that program, or run beside it on other ports: scripts/run.sh --ports ${free[0]},${free[1]}" >&2
  exit 1
done

# A terminal of this checkout that runs comes forward in place of a new one: the broker
# started now serves it until it ends.
terminal=$(running_terminal)
if [ -n "$terminal" ]; then
  echo "run.sh: the terminal of this checkout already runs (pid $terminal): it comes forward, and the simulated broker" \
       "started now runs until that terminal ends."
fi
"$bin/vxsimbroker" --data "$data" --trade-port "${ports[0]}" --md-port "${ports[1]}" &
broker=$!
# The broker is stopped with the terminal, and waited for: it keeps its journals on the
# way out, and until it has ended it holds the ports, so that a run.sh started right
# after this one would take it for a broker that runs.
trap 'kill $broker 2>/dev/null && wait $broker 2>/dev/null; true' EXIT
# The terminal starts once this broker itself listens on both fronts; a broker that could
# not start (its reason is printed above) stops here.
for _ in $(seq 100); do
  if ! kill -0 "$broker" 2>/dev/null; then
    echo "run.sh: the simulated broker could not start (see its message above); the terminal is not started." >&2
    exit 1
  fi
  ready=yes
  for port in "${ports[@]}"; do
    inode=$(listening_inode "$port")
    if [ -z "$inode" ] || ! holds "$broker" "$inode"; then ready=no; fi
  done
  [ "$ready" = yes ] && break
  sleep 0.1
done
if [ "$ready" != yes ]; then
  echo "run.sh: the simulated broker did not listen on ports ${ports[*]} within 10 s; the terminal is not started." >&2
  exit 1
fi
if [ "${ports[*]}" != "${shipped[*]}" ]; then
  echo "run.sh: the simulated broker listens on ports ${ports[0]} and ${ports[1]}, not on the server list's ${shipped[0]} and" \
       "${shipped[1]}: in the login box, under 代理及服务器配置..., give the server \"本机模拟\" the trading front" \
       "tcp://127.0.0.1:${ports[0]} and the market-data front tcp://127.0.0.1:${ports[1]}."
fi
"$bin/vxterminal" "$@"
# --help and --version print and end; any other start brought the running terminal forward.
case " $* " in *" --help "*|*" --version "*) exit 0 ;; esac
while [ -n "$terminal" ] && kill -0 "$terminal" 2>/dev/null; do sleep 1; done
