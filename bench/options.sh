# Sourced by the bench scripts. take_options takes the options every script has out of
# its arguments (wherever they stand before "--"):
#   --port N        the broker's trading front on port N, its market-data front on N+1
#                   (as vxsimbroker's --trade-port and --md-port); default: two free ports
#   --display D     an X display to use (idle.sh), instead of an X server of its own
# and leaves the others in the array `rest`. free_ports then sets `port`: the one given,
# refused when something answers there, or two free ones found at random.
#
# For the simulated broker (vxsimbroker) they start:
#   broker_config FILE COUNT PREFIX [ATTRIBUTES]  writes a broker configuration of COUNT
#                   investors PREFIX1 to PREFIX<COUNT>, password "p", each with the XML
#                   attributes given
#   await_broker LOG SECONDS  waits up to SECONDS for the broker writing LOG to open its
#                   trading front; when it does not, prints the log, says so and exits

take_options() {
  port="" display="" rest=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --port) port=${2:?--port needs a port}; shift 2 ;;
      --display) display=${2:?--display needs a display}; shift 2 ;;
      --) rest+=("$@"); return ;;
      *) rest+=("$1"); shift ;;
    esac
  done
}

# Whether nothing answers on the loopback port.
port_free() { ! (: > "/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_ports() {
  if [ -n "$port" ]; then
    if ! port_free "$port" || ! port_free $(( port + 1 )); then
      echo "$(basename "$0"): port $port or $(( port + 1 )) is in use; give another with --port" >&2
      exit 2
    fi
    return
  fi
  # Above the ephemeral ports (32768 to 60999) that outgoing connections take.
  while :; do
    port=$(( 61000 + RANDOM % 4000 ))
    port_free "$port" && port_free $(( port + 1 )) && break
  done
}

broker_config() {
  local file=$1 count=$2 prefix=$3 attributes=${4:-}
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<SimBroker BrokerID="9999">'
    for i in $(seq 1 "$count"); do echo "  <Investor ID=\"$prefix$i\" Password=\"p\"${attributes:+ $attributes}/>"; done
    echo '</SimBroker>'
  } > "$file"
}

await_broker() {
  local log=$1 seconds=$2
  for _ in $(seq 1 $(( seconds * 10 ))); do grep -q "trading front tcp" "$log" 2>/dev/null && break; sleep 0.1; done
  grep -q "trading front tcp" "$log" || { cat "$log"; echo "$(basename "$0"): the broker did not start" >&2; exit 1; }
}
