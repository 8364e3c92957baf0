#!/usr/bin/env bash
# The idle terminal's CPU: a simulated broker and the terminal (bench_app_idle, the
# terminal with its login typed for it) on an X server of their own (Xvfb), the shipped
# files in a private program folder. Once logged in and settled, the terminal's CPU time
# is read from /proc/<pid>/stat over SECONDS and printed as a share of one core.
#
#   bench/app/idle.sh [--port N] [--display D] [BUILD_DIR] [SECONDS] [GROUP] [-- broker options...]
#
# GROUP > 0 shows that many of the broker's instruments in the quote table (with
# "-- --universe N" the broker serves N instruments); 0 keeps the shipped panes and group.
# --port N puts the broker's fronts on N and N+1 (default: two free ports); --display D
# shows the terminal on that X display instead of an X server of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/options.sh
take_options "$@"
set -- "${rest[@]}"
build=${1:-build}; seconds=${2:-60}; group=${3:-0}
# The programs it runs, built (or brought up to date) in that folder first.
scripts/build.sh "$build" -- vxsimbroker bench_app_idle >&2
shift $(( $# < 3 ? $# : 3 ))
[ "${1:-}" = "--" ] && shift
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/home" "$work/tmp/runtime" && chmod 700 "$work/tmp/runtime"
if [ -z "$display" ]; then
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 2> "$work/xvfb.log" &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=":$(head -n1 "$work/display")"
fi

free_ports
"$build/bin/vxsimbroker" --data "$work/broker" --trade-port "$port" --md-port $(( port + 1 )) "$@" \
  2> "$work/broker.log" > /dev/null &
broker=$!
pids+=("$broker")
await_broker "$work/broker.log" 30  # a loaded machine is slow to start it

cp -r resources "$work/program"
sed -i "s#tcp://127.0.0.1:41205#tcp://127.0.0.1:$port#; s#tcp://127.0.0.1:41213#tcp://127.0.0.1:$(( port + 1 ))#" \
  "$work/program/brokers.xml"

HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" \
  TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/tmp/runtime" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
  "$build/bench/app/bench_app_idle" "$work/program" --group "$group" > "$work/terminal.log" 2>&1 &
terminal=$!
pids+=("$terminal")
for _ in $(seq 1 1200); do
  grep -q "logged in" "$work/terminal.log" && break
  kill -0 "$terminal" 2>/dev/null || { cat "$work/terminal.log"; echo "idle.sh: the terminal ended before it logged in" >&2; exit 1; }
  sleep 0.1
done
grep -q "logged in" "$work/terminal.log" || { cat "$work/terminal.log"; echo "idle.sh: no login" >&2; exit 1; }
grep "quote table" "$work/terminal.log" || true
sleep 5  # the first paints and the queries after the login

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks "$terminal"); b0=$(ticks "$broker"); s0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks "$terminal"); b1=$(ticks "$broker"); s1=$(date +%s.%N)
awk -v t="$(( t1 - t0 ))" -v b="$(( b1 - b0 ))" -v hz="$hz" -v s0="$s0" -v s1="$s1" 'BEGIN {
  s = s1 - s0
  printf "terminal: %.2f %% of one core over %.1f s (%.2f s CPU)\n", 100 * t / hz / s, s, t / hz
  printf "broker:   %.2f %% of one core\n", 100 * b / hz / s
}'
