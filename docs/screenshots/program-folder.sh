# Sourced by the screenshot scripts: a fresh program folder in $dir for the
# real program of a build, with its database holding a cabinet with one folder
# of pages (made with isql-fb) and SANE's test backend as the scanner
# ($dir/sane, for SANE_CONFIG_DIR).
#
#   make_program_folder BUILD-DIR      -> dir=/tmp/tmp.XXXX
#
# (also sets build to BUILD-DIR's full path and keeps AddressSanitizer from
# reporting leaks at the program's end).
#
# And, for a driver script run under Xvfb in that folder (it sources this file
# too): the program started, its folder opened in the viewer and a page
# scanned into it, unsaved.
#
#   viewer_with_scanned_page            -> prog=PID (also in prog.pid)
make_program_folder() {
  build=$(cd "$1" && pwd)
  export ASAN_OPTIONS=detect_leaks=0
  dir=$(mktemp -d)
  cp "$build/bin/borvane" "$build/bin/libborvane_twain.so" "$dir/"
  "$build/bin/borvane-admin" create "$dir"
  isql-fb -q "$dir/TAMBRA.GDB" -user SYSDBA -password masterkey <<'SQL'
INSERT INTO GROUPFILE (GROUPID, DESCRIPT) VALUES (1, 'สัญญาเช่า');
INSERT INTO DOCUMENT (DOCNO, GROUPID, DESCRIPT, ONDATE, DOCDATE, ISPASSWD, COUNTPAGE)
  VALUES (1, 1, 'สัญญาเช่าอาคาร 2567', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 'N', 0);
COMMIT;
SQL
  mkdir "$dir/sane"
  echo test > "$dir/sane/dll.conf"
  printf 'number_of_devices 1\nmode Color\nresolution 75\ntest-picture "Color pattern"\n' > "$dir/sane/test.conf"
}

viewer_with_scanned_page() {
  SANE_CONFIG_DIR="$PWD/sane" QT_QPA_PLATFORM=xcb ./borvane >out.txt 2>&1 &
  prog=$!
  echo $prog > prog.pid
  sleep 5
  xdotool mousemove 500 92 click --repeat 2 --delay 80 1; sleep 3   # open the folder
  xdotool mousemove 1169 33 click 1; sleep 1          # navigator: Insert
  xdotool key alt+f; sleep 1; xdotool key c; sleep 4  # File > Scan
  xdotool mousemove 641 422 click 1; sleep 8          # the source's Scan
}
