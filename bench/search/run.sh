#!/usr/bin/env bash
# Search speed at archive scale (see bench_search.cpp and RESULTS.md):
#
#   bash bench/search/run.sh [PAGES] [KEEP]     # default 100000 pages
#
# Builds bench_search in build-release, fills an archive of PAGES pages of
# made-up Thai text (about nine minutes for 100,000 on a quiet machine) and times
# the queries on the embedded engine and through a private Firebird server,
# and storing one page. The filled archive is kept in KEEP (default
# /tmp/borvane-bench-search) under a name made of the page count and a hash of
# what decides its contents (the schema, the index keys, the text maker, the
# fill), so a second run measures without filling again while nothing of that
# changed. Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
. "$REPO/bench/server.sh"
pages=${1:-100000}
keep=${2:-/tmp/borvane-bench-search}
key=$(cd "$REPO" && cat schema/*.sql ocr/terms.cpp ocr/normalise.cpp ocr/segment.cpp store/pagetext.cpp \
  store/addpages.cpp bench/ocr/thaitext.cpp bench/search/fillarchive.cpp | sha1sum | cut -c1-12)
archive=$keep/$pages-$key
mkdir -p "$archive"
work=$(mktemp -d "${TMPDIR:-/tmp}/borvane-bench-search-server.XXXXXX")
stop() {
  stop_private_server
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 1' INT TERM
release_target bench_search
start_private_server "$work"
echo "archive: $archive"
BENCH_TOOLS=isql-fb bench_program bench_search "$archive" "$pages" "127.0.0.1/$SERVER_PORT" "$SERVER_PASSWORD"
