#!/usr/bin/env bash
# The broker soak: one vxsimbroker with a data folder, N sessions (one investor each)
# sending market orders at a total rate for a while (bench_sim_soak), the broker's
# resident memory read every half second. Prints the load's figures and the broker's
# memory at the start (all sessions logged in), at its peak and at the end, and the
# processor time it took from the start to the end of the load.
#
#   bench/sim/soak.sh [--port N] [BUILD_DIR] [SESSIONS] [ORDERS_PER_SECOND] [SECONDS] [ORDERS]
#                     [-- broker options...]
#
# --port N puts the broker's fronts on N and N+1 (default: two free ports). ORDERS is
# "market" (the default: market orders, traded while the book holds lots) or "out-of-reach"
# (orders every broker cancels at once: the same work on two versions whose books differ).
# VXSIMBROKER=FILE runs that broker (another build's) under this build's load.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/options.sh
take_options "$@"
set -- "${rest[@]}"
# The arguments before "--" are the script's, those after it the broker's.
given=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do given+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
build=${given[0]:-build}; sessions=${given[1]:-200}; rate=${given[2]:-10000}; seconds=${given[3]:-60}
orders=${given[4]:-market}
# The programs it runs, built (or brought up to date) in that folder first.
scripts/build.sh "$build" -- vxsimbroker bench_sim_soak >&2
work=$(mktemp -d)
trap 'kill "$broker" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

broker_config "$work/soak.xml" "$sessions" S 'InitialDeposit="10000000000"'

free_ports
"${VXSIMBROKER:-$build/bin/vxsimbroker}" --config "$work/soak.xml" --data "$work/data" --trading-day 20240102 \
  --trade-port "$port" --md-port $(( port + 1 )) "$@" 2> "$work/broker.log" > /dev/null &
broker=$!
rss() { awk '/VmRSS/ { print $2 }' "/proc/$broker/status"; }
# Its processor time (user and system, all threads) in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$broker/stat"; }
await_broker "$work/broker.log" 30  # a loaded machine is slow to start it

"$build/bench/sim/bench_sim_soak" --front "tcp://127.0.0.1:$port" --sessions "$sessions" --rate "$rate" \
  --seconds "$seconds" --orders "$orders" > "$work/load.txt" &
load=$!
start="" peak=0 ticks_start=""
while kill -0 "$load" 2>/dev/null; do
  now=$(rss)
  # The start: once every session is logged in.
  if [ -z "$start" ] && [ "$(grep -c 'logged in' "$work/broker.log")" -ge "$sessions" ]; then start=$now ticks_start=$(ticks); fi
  [ "$now" -gt "$peak" ] && peak=$now
  sleep 0.5
done
status=0
wait "$load" || status=$?
end=$(rss) ticks_end=$(ticks)
cat "$work/load.txt"
echo "broker resident memory: start ${start:-?} KiB, peak $peak KiB, end $end KiB"
echo "broker processor time from the start: $(awk -v a="${ticks_start:-$ticks_end}" -v b="$ticks_end" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", (b - a) / hz }') s"
echo "broker log: $(grep -c . "$work/broker.log") lines, $(grep -ci 'cannot\|refused\|damaged\|slowly' "$work/broker.log" || true) about failures"
echo "journals: $(du -sh "$work/data" | cut -f1)"
exit "$status"
