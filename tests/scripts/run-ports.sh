#!/usr/bin/env bash
# run.sh and the simulated broker's ports, in the copy of the checkout the README test
# built: with another program listening on the trading front's port, run.sh says in one
# line which program holds it and stops, starting neither a broker nor the terminal, and
# offers free ports, on which run.sh --ports starts beside that program; while
# run.sh's own broker and terminal run, a second run.sh starts no second broker and the
# running terminal comes forward, and run.sh --ports brings it forward with a broker on
# those ports that serves it until it ends.
#   run-ports.sh COPY_DIR
set -uo pipefail
copy=$1
. "$(dirname "$0")/common.sh"
work=$copy.ports
use_own_folders "$work"
cd "$copy"
broker=$PWD/build/bin/vxsimbroker terminal=$PWD/build/bin/vxterminal
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait' EXIT
failures=0
check() {
  if ! eval "$1"; then
    echo "FAILED: $2"
    failures=$(( failures + 1 ))
  fi
}

hold_shipped_ports
skip_unless_shipped_ports_free

# Another program on 41205: a copy of the broker under another name, listening there.
# The shipped ports lie among the ephemeral ones: while the other tests run, one of their
# outgoing connections may hold 41205, also for the minute it lingers closed (TIME-WAIT),
# and a listener cannot take it then ("Address already in use" with nothing listening).
# The holder tries again until it can, for up to 90 s.
cp "$broker" "$work/portholder"
for attempt in $(seq 180); do
  "$work/portholder" --trade-port 41205 --md-port $(( 61000 + RANDOM % 4000 )) > "$work/holder.log" 2>&1 &
  holder=$!
  wait_for_text "$work/holder.log" "trading front tcp://127.0.0.1:41205" 60 "$holder" && break
  kill "$holder" 2>/dev/null
  wait "$holder"
  grep -q "Address already in use" "$work/holder.log" && ! listening 41205 || { cat "$work/holder.log"; exit 1; }
  sleep 0.5
done
pids+=("$holder")
grep -q "trading front tcp://127.0.0.1:41205" "$work/holder.log" || { cat "$work/holder.log"; exit 1; }
# The ports run.sh offers lie among the ephemeral ones too: another test's connection may
# take one between the offer and the start beside the holder. Asked again, run.sh offers
# others.
for attempt in $(seq 30); do
  scripts/run.sh --version > "$work/held.log" 2>&1
  status=$?
  started=$(processes_of "$broker")
  offered=$(sed -n 's/^run.sh: end that program, or run beside it on other ports: scripts\/run.sh --ports \([0-9]*,[0-9]*\)$/\1/p' "$work/held.log")
  [ -n "$offered" ] || break
  scripts/run.sh --ports "$offered" --version > "$work/beside.log" 2>&1
  beside=$?
  [ "$beside" -ne 0 ] && grep -q "Address already in use" "$work/beside.log" || break
  sleep 1
done
cat "$work/held.log"
check '[ "$status" -ne 0 ]' "run.sh ended with status 0 although it could not start its broker"
check 'grep -qxF "run.sh: port 41205 is held by portholder (pid $holder, $work/portholder), so the simulated broker cannot listen there; the terminal is not started." "$work/held.log"' \
  "run.sh did not say in one line what holds the port"
check '! grep -q "(vxterminal) 版本:" "$work/held.log"' "the terminal was started"
check '[ -z "$started" ]' "a broker of this checkout was started"
check '[ -n "$offered" ]' "run.sh did not say how to run beside the program that holds the port"
# On the ports it offered, beside the holder: its own broker there, with a data folder
# of those ports, and the terminal (here only its version), told which ports to give the
# server.
if [ -n "$offered" ]; then
  cat "$work/beside.log"
  check '[ "$beside" -eq 0 ]' "run.sh --ports $offered ended with status $beside"
  check 'grep -q "(vxterminal) 版本:" "$work/beside.log"' "run.sh --ports started no terminal"
  check 'grep -qF "the trading front tcp://127.0.0.1:${offered%,*} and the market-data front tcp://127.0.0.1:${offered#*,}." "$work/beside.log"' \
    "run.sh --ports did not say which ports to give the server"
  check '[ -d "$XDG_DATA_HOME/vxsimbroker-${offered/,/-}" ]' "the broker on other ports kept its days elsewhere"
  check 'kill -0 "$holder"' "the program on the shipped port did not stay"
fi
scripts/run.sh --ports 41205 > "$work/bad.log" 2>&1
check '[ $? -eq 2 ] && grep -q "^run.sh: --ports takes two different ports" "$work/bad.log"' "run.sh took --ports without both ports"
kill "$holder"
wait "$holder" 2>/dev/null

# run.sh's own broker and terminal on a display of their own; then run.sh again.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 2> "$work/xvfb.log" &
pids+=($!)
exec 3>&-
wait_for_text "$work/display" "[0-9]" 10 || { cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# The terminal is up once it listens for later starts (its socket in the private
# temporary folder). A first run.sh that met another test on a shipped
# port has ended: it is started again.
for attempt in $(seq 90); do
  scripts/run.sh > "$work/first.log" 2>&1 &
  first=$!
  for _ in $(seq 1200); do
    compgen -G "$TMPDIR/vxterminal-$(id -u)/instance-*" > /dev/null && break
    kill -0 "$first" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$first" 2>/dev/null && break
  wait "$first"
  met_another_test "$work/first.log" || break
  sleep 1
done
pids+=("$first")
running=$(processes_of "$terminal")
check '[ -n "$running" ]' "the first run.sh started no terminal: $(cat "$work/first.log")"
if [ -n "$running" ]; then
  brokers=$(processes_of "$broker")
  # Bounded: a run.sh that started a terminal of its own would wait for it.
  timeout 120 scripts/run.sh > "$work/second.log" 2>&1
  status=$?
  cat "$work/second.log"
  check '[ "$status" -eq 0 ]' "the second run.sh ended with status $status"
  check 'grep -qF "run.sh: the simulated broker of this checkout already runs (pid $brokers); starting no second one." "$work/second.log"' \
    "the second run.sh did not say that this checkout's broker runs"
  check 'grep -qF "已在运行（用户目录 $PWD/build/bin/），已切换到该终端。" "$work/second.log"' \
    "the running terminal was not brought forward"
  check '[ "$(processes_of "$broker")" = "$brokers" ] && [ "$(processes_of "$terminal")" = "$running" ]' \
    "the second run.sh left another broker or terminal running"
  # run.sh --ports while that terminal runs: the terminal comes forward, and the broker on
  # the ports the trader is told to give the server serves it until it ends. (Ports another
  # test's connection took meanwhile are passed over.)
  forward_ports=$offered
  for attempt in $(seq 10); do
    [ -n "$forward_ports" ] || break
    scripts/run.sh --ports "$forward_ports" > "$work/forward.log" 2>&1 &
    forward=$!
    wait_for_text "$work/forward.log" "give the server" 300 "$forward" && break
    wait "$forward"
    grep -q "Address already in use" "$work/forward.log" || break
    forward_ports="$(( ${forward_ports%,*} + 100 )),$(( ${forward_ports#*,} + 100 ))"
  done
  pids+=("$forward")
  cat "$work/forward.log"
  check 'grep -qF "run.sh: the terminal of this checkout already runs (pid $running): it comes forward, and the simulated broker started now runs until that terminal ends." "$work/forward.log"' \
    "run.sh --ports did not say that the running terminal comes forward"
  sleep 3
  check 'kill -0 "$forward" 2>/dev/null && listening "${forward_ports%,*}"' \
    "run.sh --ports stopped the broker whose ports it told the trader to give the server, while the terminal it brought forward runs"
fi

# The first terminal ends as at a desktop's logout; its run.sh stops its broker then.
if [ -n "$running" ]; then
  kill -TERM $running
  wait "$first"
  status=$?
  check '[ "$status" -eq 0 ]' "the first run.sh ended with status $status: $(tail -5 "$work/first.log")"
  if [ -n "${forward:-}" ]; then
    wait "$forward"
    status=$?
    check '[ "$status" -eq 0 ] && ! listening "${forward_ports%,*}"' \
      "run.sh --ports did not stop its broker when the terminal it served ended (status $status)"
  fi
fi
check '[ -z "$(processes_of "$broker")" ]' "the first run.sh left its broker running"
release_shipped_ports
echo "$failures failed"
[ "$failures" -eq 0 ]
