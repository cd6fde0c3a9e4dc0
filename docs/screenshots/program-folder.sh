# Sourced by the screenshot scripts: a fresh program folder in $dir for the
# real program of a build, with its database holding a cabinet with one folder
# of pages (made with isql-fb) and SANE's test backend as the scanner
# ($dir/sane, for SANE_CONFIG_DIR).
#
#   make_program_folder BUILD-DIR      -> dir=/tmp/tmp.XXXX
make_program_folder() {
  local build=$1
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
