#!/usr/bin/env bash
# with-testbed.sh CMD [ARGS...] -- run CMD with the Wine test bed up.
#
# Starts one Xvfb, builds the template prefixes (nt, 98) if they are
# missing or stale, runs CMD with DISPLAY and the TESTBED_ variables set,
# then stops Xvfb and checks that no Wine process or X server of this run
# is left.  Exits with CMD's status, or 1 if anything was left running
# (it is killed and named).  make test runs:
#   tests/wine/with-testbed.sh ctest --test-dir build/native --output-on-failure -j N
# For debugging, a shell inside the bed: tests/wine/with-testbed.sh bash
# See testbed.sh for the details.
set -u
if [ $# = 0 ] || [ "$1" = -h ] || [ "$1" = --help ]; then
    sed -n '2,11s/^# \{0,1\}//p' "$0"
    [ $# = 0 ] && exit 2
    exit 0
fi
# shellcheck source=tests/wine/testbed.sh
source "$(dirname "${BASH_SOURCE[0]}")/testbed.sh"
tb_bed_run "$@"
