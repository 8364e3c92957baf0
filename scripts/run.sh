#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated broker and then the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only the programs; the folder stays the one the test command builds.
programs=(vxsimbroker vxlogin)
grep -q "vx_program(vxterminal" src/*/CMakeLists.txt 2>/dev/null && programs+=(vxterminal)
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -- "${programs[@]}"
bin=build/bin
if [ ! -x "$bin/vxsimbroker" ]; then
  echo "The simulated broker is not built yet." >&2
  exit 1
fi
"$bin/vxsimbroker" --data "${XDG_DATA_HOME:-$HOME/.local/share}/vxsimbroker" &
broker=$!
trap 'kill $broker 2>/dev/null || true' EXIT
sleep 1
if [ -x "$bin/vxterminal" ]; then
  "$bin/vxterminal" "$@"
else
  # Until the terminal's windows exist: log in headless and show what was loaded.
  "$bin/vxlogin" --confirm-settlement "$@"
fi
