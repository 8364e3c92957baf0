#!/usr/bin/env bash
# How many tests ctest runs at once here: one per core, and two per core on a machine of
# fewer than four. Most tests wait on real time (the window tests and journeys on the X
# server, the window manager, the terminal and the broker), so one per core leaves about
# half of a two-core machine idle; two per core keep it busy and every test passed so. On
# wider machines the tests side by side already keep the cores busy.
n=$(nproc)
if [ "$n" -lt 4 ]; then
  echo $(( 2 * n ))
else
  echo "$n"
fi
