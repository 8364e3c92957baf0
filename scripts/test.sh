#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under two time zones where
# time zones matter). Usage: scripts/test.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
scripts/install-deps.sh
start=$(date +%s)
scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=ON -DVX_BENCH=ON
echo "build: $(( $(date +%s) - start )) s"
cd "$dir"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# The journeys and window tests drive real windows in real time: on a loaded machine a
# step can come late, so a test that fails runs once more; one failing twice fails.
retry="--repeat until-pass:2"
TZ=Asia/Shanghai ctest -j"$jobs" $retry --output-on-failure
# Tests of dates and exchange times run once more with the machine in another zone.
if ctest -N -L timezone | grep -q "Total Tests: [1-9]"; then
  TZ=UTC ctest -j"$jobs" $retry --output-on-failure -L timezone
fi
echo "build and tests: $(( $(date +%s) - start )) s"
