#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated broker and then the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only the programs; the folder stays the one the test command builds.
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -- vxsimbroker vxterminal
bin=build/bin
"$bin/vxsimbroker" --data "${XDG_DATA_HOME:-$HOME/.local/share}/vxsimbroker" &
broker=$!
trap 'kill $broker 2>/dev/null || true' EXIT
# The terminal starts once the broker's trading front answers; a broker that could not
# start (its reason is printed above) stops here.
for _ in $(seq 50); do
  if ! kill -0 "$broker" 2>/dev/null; then
    echo "run.sh: the simulated broker could not start (see its message above); the terminal is not started." >&2
    exit 1
  fi
  if (exec 3<>/dev/tcp/127.0.0.1/41205) 2>/dev/null; then break; fi
  sleep 0.1
done
"$bin/vxterminal" "$@"
