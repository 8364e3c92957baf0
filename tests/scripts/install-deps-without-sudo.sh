#!/usr/bin/env bash
# scripts/install-deps.sh (which run.sh and test.sh run first) as a user who is not root,
# on a machine without sudo, with a package missing: it names the packages and the command
# to run as root, and ends with status 1, trying no command that is not there.
#   install-deps-without-sudo.sh SOURCE_DIR
set -uo pipefail
source=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
# A user who is not root, a package system that has none of the packages, and only the
# commands the script needs besides: no sudo among them.
printf '#!%s\necho 1000\n' "$BASH" > "$fake/id"
printf '#!%s\nexit 1\n' "$BASH" > "$fake/dpkg-query"
chmod +x "$fake/id" "$fake/dpkg-query"
ln -s "$(command -v grep)" "$fake/grep"
output=$(PATH=$fake "$BASH" "$source/scripts/install-deps.sh" 2>&1)
status=$?
echo "$output"
failed=0
check() {
  if ! grep -qF -- "$1" <<<"$output"; then
    echo "FAILED: the output does not say: $1"
    failed=1
  fi
}
[ "$status" = 1 ] || { echo "FAILED: status $status, not 1"; failed=1; }
check "install-deps.sh: these packages are missing: cmake ninja-build"
check "As root, run:"
check "  apt-get install -y --no-install-recommends cmake ninja-build"
if grep -q "command not found" <<<"$output"; then
  echo "FAILED: a command that is not there was tried"
  failed=1
fi
exit "$failed"
