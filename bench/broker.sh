# Sourced by the bench scripts that start a simulated broker (vxsimbroker):
#   broker_config FILE COUNT PREFIX [ATTRIBUTES]  writes a broker configuration of COUNT
#                   investors PREFIX1 to PREFIX<COUNT>, password "p", each with the XML
#                   attributes given
#   await_broker LOG SECONDS  waits up to SECONDS for the broker writing LOG to open its
#                   trading front; when it does not, prints the log, says so and exits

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
