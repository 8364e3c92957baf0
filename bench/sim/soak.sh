#!/usr/bin/env bash
# The broker soak: one vxsimbroker with a data folder, N sessions (one investor each)
# sending market orders at a total rate for a while (bench_sim_soak), the broker's
# resident memory read every half second. Prints the load's figures and the broker's
# memory at the start (all sessions logged in), at its peak and at the end.
#
#   bench/sim/soak.sh [--port N] [BUILD_DIR] [SESSIONS] [ORDERS_PER_SECOND] [SECONDS] [-- broker options...]
#
# --port N puts the broker's fronts on N and N+1 (default: two free ports).
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/options.sh
take_options "$@"
set -- "${rest[@]}"
build=${1:-build}; sessions=${2:-200}; rate=${3:-10000}; seconds=${4:-60}
# The programs it runs, built (or brought up to date) in that folder first.
scripts/build.sh "$build" -- vxsimbroker bench_sim_soak >&2
shift $(( $# < 4 ? $# : 4 ))
[ "${1:-}" = "--" ] && shift
work=$(mktemp -d)
trap 'kill "$broker" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

broker_config "$work/soak.xml" "$sessions" S 'InitialDeposit="10000000000"'

free_ports
"$build/bin/vxsimbroker" --config "$work/soak.xml" --data "$work/data" --trading-day 20240102 \
  --trade-port "$port" --md-port $(( port + 1 )) "$@" 2> "$work/broker.log" > /dev/null &
broker=$!
rss() { awk '/VmRSS/ { print $2 }' "/proc/$broker/status"; }
await_broker "$work/broker.log" 30  # a loaded machine is slow to start it

"$build/bench/sim/bench_sim_soak" --front "tcp://127.0.0.1:$port" --sessions "$sessions" --rate "$rate" \
  --seconds "$seconds" > "$work/load.txt" &
load=$!
start="" peak=0
while kill -0 "$load" 2>/dev/null; do
  now=$(rss)
  # The start: once every session is logged in.
  if [ -z "$start" ] && [ "$(grep -c 'logged in' "$work/broker.log")" -ge "$sessions" ]; then start=$now; fi
  [ "$now" -gt "$peak" ] && peak=$now
  sleep 0.5
done
status=0
wait "$load" || status=$?
end=$(rss)
cat "$work/load.txt"
echo "broker resident memory: start ${start:-?} KiB, peak $peak KiB, end $end KiB"
echo "broker log: $(grep -c . "$work/broker.log") lines, $(grep -ci 'cannot\|refused\|damaged\|slowly' "$work/broker.log" || true) about failures"
echo "journals: $(du -sh "$work/data" | cut -f1)"
exit "$status"
