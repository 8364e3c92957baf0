#!/usr/bin/env bash
# Configures and builds one build folder: build.sh FOLDER [cmake options...] [-- targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
[ $# -gt 0 ] && shift
# A compiler cache, when the machine has one, makes rebuilds of other folders cheap; with
# paths relative to the checkout, also those of another copy of it (the README's test).
if command -v ccache >/dev/null; then
  options=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache "${options[@]}")
  export CCACHE_BASEDIR=$PWD
  # The tests' precompiled headers: the cache takes their files when it may ignore the
  # headers' times and the macros the compiler defines itself.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$dir" --target "$@"
else
  cmake --build "$dir"
fi
