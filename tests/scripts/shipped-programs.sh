#!/usr/bin/env bash
# No shipped program carries the test driver (the test-support library, tests/support):
# none of the symbols of its Platform::Testing, its side of the UI layer's test seam, its
# hooks or its recording sound player, nor of the simulated broker's faults and controls
# for tests (Sim::Testing: requests not served as usual, fronts down, a quote put where a
# test wants it, the broker's thread held while a test forks), nor those controls as
# members of the broker's own classes (the market's book put where a test wants it).
#   shipped-programs.sh PROGRAM...
set -uo pipefail
driver='Platform::Testing::\|Platform::CSoundRecorder\|TestHook\|SetModalDialogHook\|Sim::Testing::\|RequestFault\|FrontDown'
driver+='\|Sim::Broker\(Core\)\?::SetQuote\|Sim::Broker::WhileHeld\|Sim::Market::Set('
status=0
for program in "$@"; do
  if ! symbols=$(nm -C "$program"); then
    echo "cannot read the symbols of $program"
    status=1
    continue
  fi
  found=$(grep -c "$driver" <<<"$symbols")
  if [ "$found" != 0 ]; then
    echo "$program carries $found symbols of the test driver, among them:"
    grep "$driver" <<<"$symbols" | head -5
    status=1
  fi
done
exit $status
