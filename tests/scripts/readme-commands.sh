#!/usr/bin/env bash
# The README's commands in the README's order, as a newcomer takes them: every command
# README.md gives, then each document it links under docs/ in the order of its links, is
# found there and run in a fresh copy of the checkout (no build folder:
# run.sh makes it), with data and temporary folders of its own, and each must end with
# status 0. Commands that run for long run with short arguments; those that run the whole
# test suite (this test among it) are left out, saying so. A command the table below
# does not know fails the test: the README and this test change together.
#   readme-commands.sh SOURCE_DIR COPY_DIR
set -uo pipefail
source_dir=$1 copy=$2
. "$(dirname "$0")/common.sh"

make_checkout "$source_dir" "$copy"
use_own_folders "$copy.work"
home=$copy.work/home
logs=$copy.work/logs
mkdir -p "$logs"
export PATH=$home/.local/bin:$PATH
cd "$copy"

# The README, then the documents it links under docs/, each once, in the order of their
# first link.
readme_documents() {
  echo README.md
  grep -o '](docs/[^)#]*' README.md | sed 's/^](//' | awk '!seen[$0]++'
}
# The commands of those documents in their order: code spans and indented code lines
# (fenced blocks hold no commands) that start with a command or a program path.
readme_commands() {
  local document
  readme_documents | while read -r document; do
    [ -f "$document" ] || { echo "MISSING $document"; continue; }
    awk '/^```/ { fenced = !fenced; next }
         fenced { next }
         /^    [^ ]/ { line = substr($0, 5); sub(/ +#.*$/, "", line); print line; next }
         { s = $0; while (match(s, /`[^`]+`/)) { print substr(s, RSTART + 1, RLENGTH - 2); s = substr(s, RSTART + RLENGTH) } }' "$document"
  done | grep -E '^(MISSING |scripts/|\.ci/|bench/.*\.sh|build/bin/.|build/bench/.|(cmake|ctest|vxterminal|vxsimbroker|vxlogin) )'
}

failures=0
n=0
# Runs one step of a README command: its output goes to a log of its own, shown when it
# fails; the status must be 0. A broker it starts that meets another test on a
# shipped port is started again.
step() {
  local log
  n=$(( n + 1 ))
  log=$logs/$n.log
  echo "--- $*"
  run_past_other_tests "$log" "$@"
  local status=$?
  if [ "$status" -ne 0 ]; then
    tail -40 "$log"
    echo "FAILED with status $status: $*"
    failures=$(( failures + 1 ))
  fi
  last_log=$log
}
# The last step printed the text (a figure a command only prints when it worked).
printed() {
  if ! grep -q -- "$1" "$last_log"; then
    tail -40 "$last_log"
    echo "FAILED: the output lacks \"$1\""
    failures=$(( failures + 1 ))
  fi
}
# A benchmark reports an error in its output, not in its status.
no_benchmark_error() {
  if grep -q "ERROR OCCURRED" "$last_log"; then
    grep "ERROR OCCURRED" "$last_log"
    echo "FAILED: a benchmark reported an error"
    failures=$(( failures + 1 ))
  fi
}
# A broker runs until interrupted: it must come up on the shipped ports, then end well
# on Ctrl-C.
serve_then_interrupt() {
  local log=$logs/broker-$n.log status
  "$@" > "$log" 2>&1 &
  local broker=$!
  if ! wait_for_text "$log" "trading front tcp://127.0.0.1:41205" 30 "$broker"; then
    kill "$broker" 2>/dev/null
    wait "$broker"
    cat "$log"
    return 1
  fi
  kill -INT "$broker"
  wait "$broker"
}

readarray -t commands < <(readme_commands)
for command in "${commands[@]}"; do
  echo "=== $command"
  case "$command" in
    "scripts/run.sh")
      # run.sh builds before it starts its broker. Its own build line runs first, before
      # the shipped ports are taken, so that a journey waiting for them (it has a time
      # limit) never waits for a whole build; run.sh then finds the programs built.
      step bash -c "$(grep -m1 '^scripts/build.sh ' scripts/run.sh)"
      # The terminal answers --version and ends; run.sh stops its broker then.
      hold_shipped_ports
      skip_unless_shipped_ports_free
      step scripts/run.sh --version
      printed "vxsimbroker: trading front tcp://127.0.0.1:41205"
      printed "(vxterminal) 版本:"
      release_shipped_ports
      # The server list beside the programs is the trader's once it is there; the build's
      # own copy of the shipped one, offered while the trader's cannot be used, is made
      # again by each build (here after both were damaged).
      step bash -c 'echo "<root" > build/bin/shipped/brokers.xml && echo "<root" > build/bin/brokers.xml &&
                    cmake --build build --target vx_resources > /dev/null &&
                    cmp resources/brokers.xml build/bin/shipped/brokers.xml && [ "$(cat build/bin/brokers.xml)" = "<root" ] &&
                    cp resources/brokers.xml build/bin/brokers.xml' ;;
    "scripts/run.sh --ports TRADE,MD")
      # Beside the shipped ports, on two that are free (run-ports.sh tries it beside a
      # holder of the shipped ones); the terminal answers --version and ends.
      trade=41305 md=41313
      while listening "$trade" || listening "$md"; do trade=$(( trade + 100 )) md=$(( md + 100 )); done
      step scripts/run.sh --ports "$trade,$md" --version
      printed "(vxterminal) 版本:" ;;
    "scripts/test.sh"|".ci/run"|"ctest -L journey")
      echo "left out: it runs the whole test suite, this test among it" ;;
    "vxterminal --help")
      step build/bin/vxterminal --help
      step build/bin/vxterminal --version ;;
    "build/bin/vxlogin --sim")
      step build/bin/vxlogin --sim
      printed "登录成功" ;;
    "cmake --install build --prefix ~/.local")
      step cmake --install build --prefix "$home/.local"
      step test -f "$home/.local/lib/vxterminal/vxterminal.installed"
      step test ! -e build/install_manifest.txt ;;
    "scripts/uninstall.sh ~/.local")
      step scripts/uninstall.sh "$home/.local"
      step test ! -e "$home/.local/lib/vxterminal"
      # The README's later commands use the installed ones: installed again.
      step cmake --install build --prefix "$home/.local" ;;
    "vxsimbroker --data ~/.local/share/vxsimbroker"|"build/bin/vxsimbroker --data ~/.local/share/vxsimbroker")
      hold_shipped_ports
      skip_unless_shipped_ports_free
      read -ra words <<< "${command//\~/$home}"
      step serve_then_interrupt "${words[@]}"
      release_shipped_ports ;;
    "vxsimbroker --help")
      step vxsimbroker --help ;;
    "bench/sim/soak.sh [--port N] [BUILD_DIR] [SESSIONS] [ORDERS_PER_SECOND] [SECONDS]")
      step bench/sim/soak.sh build 2 100 2
      printed "broker resident memory" ;;
    "bench/sim/unread.sh"|"bench/sim/unread.sh [--port N] [BUILD_DIR] [SESSIONS] [UNIVERSE] [SECONDS]")
      step bench/sim/unread.sh build 2 1000 1
      printed "broker log: " ;;
    "bench/sim/abuse.sh [--port N] [BUILD_DIR] [SECONDS]")
      step bench/sim/abuse.sh build 1 ;;
    "cmake --build build --target bench_sim"|"cmake --build build --target bench_views_idle"|\
    "cmake --build build --target bench_dispatcher")
      read -ra words <<< "$command"
      step "${words[@]}" ;;
    "build/bench/sim/bench_sim --benchmark_filter=ADay")
      # The smaller of its two days (the larger takes most of a minute).
      step build/bench/sim/bench_sim '--benchmark_filter=ADay.*/100000/'
      printed "restart s="
      no_benchmark_error ;;
    "build/bench/dispatcher/bench_dispatcher --benchmark_filter='BareRing|PostToOne'")
      # The floor and the post, with the short minimum time of a check.
      step build/bench/dispatcher/bench_dispatcher '--benchmark_filter=BareRing|PostToOne' --benchmark_min_time=0.01
      printed "of_floor"
      no_benchmark_error ;;
    "bench/app/idle.sh [--port N] [--display D] [BUILD_DIR] [SECONDS] [GROUP] [-- broker options]")
      step bench/app/idle.sh build 2
      printed "terminal: " ;;
    "bench/app/idle.sh build 60 2000 -- --universe 2000")
      step bench/app/idle.sh build 2 2000 -- --universe 2000
      printed "terminal: " ;;
    "build/bench/views/bench_views_idle")
      step env QT_QPA_PLATFORM=offscreen build/bench/views/bench_views_idle
      printed "BM_IdleTerminalTicks"
      no_benchmark_error ;;
    "MISSING "*)
      echo "FAILED: the README links a document that is not there: ${command#MISSING }"
      failures=$(( failures + 1 )) ;;
    *)
      echo "FAILED: the README gives a command this test does not know: $command"
      failures=$(( failures + 1 )) ;;
  esac
done
echo "$n steps, $failures failed"
[ "$failures" -eq 0 ]
