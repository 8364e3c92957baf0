# Shared by the script tests (sourced): a copy of the checkout as a newcomer has it, folders
# of its own for the commands' data and temporary files, the lock on the shipped server
# list's ports, and waiting for what a command prints.

# Copies the checkout at $1 to $2 as cloned: the sources without any build folder (a
# folder holding CMakeCache.txt) and without the repository's history.
make_checkout() {
  local from=$1 to=$2 entry
  rm -rf "$to"
  mkdir -p "$to"
  shopt -s dotglob
  for entry in "$from"/*; do
    [ "$(basename "$entry")" = .git ] && continue
    [ -f "$entry/CMakeCache.txt" ] && continue
    cp -a "$entry" "$to/"
  done
  shopt -u dotglob
}

# The commands' data and temporary folders under $1 (made anew). The home stays the
# user's: the compiler cache and its settings live there.
use_own_folders() {
  rm -rf "$1"
  mkdir -p "$1/home" "$1/tmp"
  export XDG_DATA_HOME=$1/home/.local/share XDG_CONFIG_HOME=$1/home/.config TMPDIR=$1/tmp
}

# The shipped server list's ports (41205, 41213) are the machine's: while a test starts
# a broker on them or holds them, it holds this lock, as the journeys do.
hold_shipped_ports() {
  : >> /tmp/vxterminal-shipped-ports.lock 2>/dev/null || true
  exec 9< /tmp/vxterminal-shipped-ports.lock
  flock 9
}
release_shipped_ports() { exec 9<&-; }

listening() { (exec 3<> "/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Ends the test as skipped (ctest's SKIP_RETURN_CODE) when a shipped port is still
# held after 2 minutes (another test's broker given one as any free port lets it go
# within that).
skip_unless_shipped_ports_free() {
  local port
  for _ in $(seq 120); do
    listening 41205 || listening 41213 || return 0
    sleep 1
  done
  for port in 41205 41213; do
    if listening "$port"; then
      echo "port $port is held by a program this test did not start: the commands need it free; skipped"
      exit 77
    fi
  done
}

# Whether the command whose output is in the file met another test on a shipped port.
# The shipped ports lie among the ephemeral ones: while other tests run, one of their
# outgoing connections may hold one, also for the minute it lingers closed (TIME-WAIT),
# and the broker cannot listen there ("Address already in use" with nothing listening);
# or a test's broker, asking for any free port, was given one, and run.sh names that
# test's program as the holder. Neither is a fault of the command: it is run again.
met_another_test() {
  { grep -qE "cannot listen on 127\.0\.0\.1:(41205|41213): Address already in use" "$1" &&
      ! listening 41205 && ! listening 41213; } ||
    grep -qE "run\.sh: port (41205|41213) is held by [^ ]+ \(pid [0-9]+, [^,]*/tests/[^/,]+/test_[a-z_]+\)" "$1"
}

# Runs the command with its output in the file $1, again while it meets another test on
# a shipped port, for up to 90 s; its status.
run_past_other_tests() {
  local log=$1 status attempt
  shift
  for attempt in $(seq 90); do
    "$@" > "$log" 2>&1
    status=$?
    met_another_test "$log" || return "$status"
    sleep 1
  done
  return "$status"
}

# Waits up to $3 seconds until the file holds a line matching the pattern; no longer than
# the process $4 (when given) runs, since it is the one that would write it.
wait_for_text() {
  local i
  for i in $(seq $(( $3 * 10 ))); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    [ -n "${4:-}" ] && ! kill -0 "$4" 2>/dev/null && break
    sleep 0.1
  done
  grep -q -- "$2" "$1" 2>/dev/null
}

# The processes running the program (a full path), one pid a line.
processes_of() { find /proc/[0-9]*/exe -maxdepth 0 -lname "$1" 2>/dev/null | cut -d/ -f3; }
