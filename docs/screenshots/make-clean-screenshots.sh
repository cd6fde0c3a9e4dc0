#!/usr/bin/env bash
# make-clean-screenshots.sh BUILD-DIR
# Takes the pictures of page cleaning from the viewer tests under Xvfb (the
# real window system, not the offscreen one): the scan settings window
# (scan-settings.png) and a crooked Thai page before and after Image >
# Straighten (viewer-before-straighten.png, viewer-after-straighten.png).
# Each picture is the window itself, grabbed by Qt.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=detect_leaks=0
BORVANE_CLEAN_SCREENSHOTS="$here" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/clean_viewer_tests" \
  --gtest_filter='*StraightenThenUndo:*ScanSettingsAreKeptForTheUser'
echo "screenshots written to $here"
