#!/usr/bin/env bash
# The abuse drivers: one vxsimbroker with a data folder, then bench_sim_abuse's attacks on
# its trading front, one after another, each printing its figures (and, for the password
# guesses, what they added to the broker's log):
#   wrong passwords of one investor from one address, then from a new address each time;
#   guesses after floods of unknown names; the guesses one core checks against a stolen
#   password hash; connections that never log in (200 from the trader's own address held
#   open past a prompt login's 10 s, 520 from a new address each time) before a real
#   login from 127.0.0.1, and how long it took; refusals on a full disk after a day of
#   11,400 orders.
#
#   bench/sim/abuse.sh [--port N] [BUILD_DIR] [SECONDS]
#
# --port N puts the broker's fronts on N and N+1 (default: two free ports).
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/options.sh
take_options "$@"
set -- "${rest[@]}"
build=${1:-build}; seconds=${2:-10}
# The programs it runs, built (or brought up to date) in that folder first.
scripts/build.sh "$build" -- vxsimbroker bench_sim_abuse >&2
work=$(mktemp -d)
trap 'kill "$broker" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

broker_config "$work/abuse.xml" 5 S 'InitialDeposit="10000000000"'

free_ports
# A journal past the file size limit fails its write (as on a full disk) instead of
# stopping the broker.
(trap '' XFSZ; exec "$build/bin/vxsimbroker" --config "$work/abuse.xml" --data "$work/data" --trading-day 20240102 \
  --trade-port "$port" --md-port $(( port + 1 ))) 2> "$work/broker.log" > /dev/null &
broker=$!
await_broker "$work/broker.log" 30  # a loaded machine is slow to start it

abuse() { "$build/bench/sim/bench_sim_abuse" "$@" --port "$port"; }
# Runs an attack and says what it added to the broker's log. Each attack has an investor
# of its own.
logged() {
  local lines bytes
  lines=$(wc -l < "$work/broker.log"); bytes=$(wc -c < "$work/broker.log")
  abuse "$@"
  echo "  broker log: $(( $(wc -l < "$work/broker.log") - lines )) lines, $(( $(wc -c < "$work/broker.log") - bytes )) bytes"
}

logged guess --investor S1 --seconds "$seconds"
logged guess --investor S2 --seconds "$seconds" --rotate
logged flood --investor S3 --seconds "$seconds"
"$build/bench/sim/bench_sim_abuse" hash --seconds "$seconds"
abuse slots --investor S4 --password p --count 200 --hold 11
abuse slots --investor S4 --password p --count 520 --rotate
abuse full-disk --investor S5 --password p --pid "$broker" --journal "$work/data/9999/S5/20240102.journal"
