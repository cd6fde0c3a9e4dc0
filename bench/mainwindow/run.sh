#!/usr/bin/env bash
# The main window on a filing store of 200 cabinets and 20,000 folders: from
# starting the program to the first cabinet listed (target under 1 s), and
# moving between cabinets (target under 50 ms). Release build.
#
#   bash bench/mainwindow/run.sh [FOLDER]     # builds build-release first
#
# FOLDER keeps the filled store between runs (made when it has none yet).
# Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
bench_program bench_mainwindow "$@"
