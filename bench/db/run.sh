#!/usr/bin/env bash
# The filing store against plain files, on the embedded engine and on a
# private Firebird server over TCP: opening a cabinet of 10,000 folders,
# storing and reading back a 26 MB page. Release build.
#
#   bash bench/db/run.sh [WORKDIR]     # builds build-release first
#
# Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
BENCH_TOOLS=isql-fb bench_program bench_db "$@"
