#!/usr/bin/env bash
# The filing store against plain files, on the embedded engine and on a
# private Firebird server over TCP: opening a cabinet of 10,000 folders,
# storing and reading back a 26 MB page. Release build.
#
#   bash bench/db/run.sh [WORKDIR]     # builds build-release first
#
# The server is a private one (bench/server.sh); the folder goes when the
# script ends.
#
# Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
. "$REPO/bench/server.sh"
work=$(mktemp -d "${1:-${TMPDIR:-/tmp}}/borvane-bench-db.XXXXXX")
stop() {
  stop_private_server
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 1' INT TERM
start_private_server "$work"

BENCH_TOOLS=isql-fb bench_program bench_db "$work" "127.0.0.1/$SERVER_PORT:$SERVER_DATA" "$SERVER_PASSWORD"
