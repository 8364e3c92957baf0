#!/usr/bin/env bash
# The broker's memory with sessions that ask for a large answer and never read it: one
# vxsimbroker serving a universe of many instruments, then bench_sim_abuse unread: one
# session reads a query of every instrument (the answer's size), then SESSIONS sessions
# (one investor each) ask for every instrument and read nothing for SECONDS. Prints the
# broker's resident memory before the questions, while the sessions wait (at most, and at
# the end) and after they closed.
#
#   bench/sim/unread.sh [--port N] [BUILD_DIR] [SESSIONS] [UNIVERSE] [SECONDS] [-- broker options...]
#
# Defaults: 60 sessions, 100,000 instruments, 10 s. VXSIMBROKER=FILE runs that broker
# program instead of BUILD_DIR's (another build's, to compare). --port N puts the
# broker's fronts on N and N+1 (default: two free ports).
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/options.sh
take_options "$@"
set -- "${rest[@]}"
build=${1:-build}; sessions=${2:-60}; universe=${3:-100000}; seconds=${4:-10}
shift $(( $# < 4 ? $# : 4 ))
[ "${1:-}" = "--" ] && shift
# The programs it runs, built (or brought up to date) in that folder first.
scripts/build.sh "$build" -- vxsimbroker bench_sim_abuse >&2
program=${VXSIMBROKER:-$build/bin/vxsimbroker}
work=$(mktemp -d)
trap 'kill "$broker" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

broker_config "$work/unread.xml" "$sessions" U

free_ports
"$program" --config "$work/unread.xml" --trading-day 20240102 --universe "$universe" \
  --trade-port "$port" --md-port $(( port + 1 )) "$@" 2> "$work/broker.log" > /dev/null &
broker=$!
await_broker "$work/broker.log" 60  # a large universe takes a while to build

"$build/bench/sim/bench_sim_abuse" unread --port "$port" --investor U --password p --pid "$broker" \
  --count "$sessions" --seconds "$seconds"
echo "broker log: $(grep -c . "$work/broker.log") lines, $(grep -ci 'slowly\|refused' "$work/broker.log" || true) about slow readers or refusals"
