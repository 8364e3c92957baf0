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
sleep 1
"$bin/vxterminal" "$@"
