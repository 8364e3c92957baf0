#!/usr/bin/env bash
# The install to a prefix given relative to the current folder (cmake --install build
# --prefix .local, typed in the home): the files go below the current folder, the desktop
# entry and the closing message name the command with its whole path (a desktop's menu
# runs it from anywhere), and uninstall.sh given the same relative prefix removes it all.
#   install-relative-prefix.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1 source=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cd "$home" || exit 1
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config TMPDIR=$home
failed=0
fail() { echo "FAILED: $*"; failed=1; }

output=$(cmake --install "$build" --prefix .local 2>&1)
status=$?
echo "$output"
[ "$status" = 0 ] || { echo "FAILED: the install ended with status $status"; exit 1; }
command=$home/.local/bin/vxterminal
[ -x "$command" ] || fail "no command $command"
entry=.local/share/applications/vxterminal.desktop
for key in Exec TryExec; do
  value=$(sed -n "s/^$key=//p" "$entry")
  [ "$value" = "$command" ] || fail "the desktop entry says $key=$value, not $key=$command"
done
grep -qF "or with: $command" <<<"$output" || fail "the install does not name $command"

removed=$("$source/scripts/uninstall.sh" .local 2>&1) || fail "uninstall.sh .local ended with an error: $removed"
left=$(find .local ! -type d)
[ -z "$left" ] || fail "uninstall.sh .local left: $left"
exit $failed
