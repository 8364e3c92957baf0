#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under two time zones where
# time zones matter). Usage: scripts/test.sh [build folder]
# It ends by listing every test that passed only on its second run: such a test is
# flaky, and is to be mended, not retried.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
scripts/install-deps.sh
start=$(date +%s)
scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=ON -DVX_BENCH=ON
echo "build: $(( $(date +%s) - start )) s"
jobs=$(scripts/test-jobs.sh)
cd "$dir"
export QT_QPA_PLATFORM=offscreen
# The journeys and window tests drive real windows in real time: on a loaded machine a
# step can come late, so a test that fails runs once more; one failing twice fails.
retry="--repeat until-pass:2"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
# Runs ctest with the arguments, its output kept in the named log as well.
run() {
  local log=$1; shift
  ctest "$@" 2>&1 | tee "$logs/$log" || status=1
}
# The tests of a run that failed and then passed ("retried") or failed on every run
# ("failed"): ctest prints a line "Test #N: NAME ... <result>" for each run of a test. A
# disabled test (a measurement run by hand) is neither.
tests_that() {
  awk -v want="$1" '/Not Run \(Disabled\)/ { next }
       match($0, /Test +#[0-9]+: [^ ]+ /) {
         name = substr($0, RSTART, RLENGTH); sub(/^Test +#[0-9]+: /, "", name); sub(/ $/, "", name)
         if ($0 ~ / Passed /) passed[name] = 1; else failed[name] = 1
       }
       END { for (n in failed) if ((n in passed) == (want == "retried")) print n }' "$logs/$2" | sort
}
# The named kind of tests of both runs, those of the second run marked with its zone.
both_runs() {
  tests_that "$1" main
  [ -f "$logs/utc" ] && tests_that "$1" utc | sed 's/$/ (TZ=UTC)/'
  true
}
TZ=Asia/Shanghai run main -j"$jobs" $retry --output-on-failure
# Tests of dates and exchange times run once more with the machine in another zone.
if ctest -N -L timezone | grep -q "Total Tests: [1-9]"; then
  TZ=UTC run utc -j"$jobs" $retry --output-on-failure -L timezone
fi
echo "build and tests: $(( $(date +%s) - start )) s"
flaky=$(both_runs retried)
if [ -n "$flaky" ]; then
  echo "passed only on their second run (flaky, to be mended):"
  echo "$flaky" | sed 's/^/  /'
else
  echo "no test needed a second run"
fi
# Named again here, at the end, where a log cut to its last lines still shows them.
failed=$(both_runs failed)
if [ -n "$failed" ]; then
  echo "failed on both runs:"
  echo "$failed" | sed 's/^/  /'
elif [ $status -ne 0 ]; then
  echo "ctest ended in error with no test failing: see its output above"
fi
exit $status
