#!/usr/bin/env bash
# The filing store against plain files, on the embedded engine and on a
# private Firebird server over TCP: opening a cabinet of 10,000 folders,
# storing and reading back a 26 MB page. Release build.
#
#   bash bench/db/run.sh [WORKDIR]     # builds build-release first
#
# The server is the packaged /usr/sbin/firebird run from a folder of its own:
# its firebird.conf (a free port on 127.0.0.1), a copy of the packaged
# security3.fdb whose SYSDBA password is set first with embedded isql-fb, and
# links to the packaged plugins, intl, lib and firebird.msg. Nothing
# installed on the machine changes; the folder goes when the script ends.
#
# Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
work=$(mktemp -d "${1:-${TMPDIR:-/tmp}}/borvane-bench-db.XXXXXX")
server_pid=
stop() {
  if [ -n "$server_pid" ]; then
    # A graceful stop may wait on the server's own timers: ten seconds, then
    # no more.
    kill "$server_pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 1' INT TERM
packaged=/usr/lib/x86_64-linux-gnu/firebird/3.0
fb=$work/server
mkdir -p "$fb/lock" "$fb/tmp" "$fb/data"
for f in plugins intl lib firebird.msg; do ln -s "$packaged/$f" "$fb/$f"; done
cp /var/lib/firebird/3.0/system/security3.fdb "$fb/security3.fdb"
chmod 600 "$fb/security3.fdb"
echo "security.db = $fb/security3.fdb" >"$fb/databases.conf"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# The configuration names the copy as the security database before isql runs:
# without it the embedded engine would change the machine's own.
printf 'RemoteServicePort = %s\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\nSecurityDatabase = %s/security3.fdb\n' \
  "$port" "$fb" >"$fb/firebird.conf"
password=b$RANDOM$RANDOM
export FIREBIRD=$fb FIREBIRD_LOCK=$fb/lock FIREBIRD_TMP=$fb/tmp
unset ISC_USER ISC_PASSWORD
printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n" "$password" |
  isql-fb -q -user SYSDBA "$fb/security3.fdb"
/usr/sbin/firebird &
server_pid=$!
for _ in $(seq 200); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
  sleep 0.05
done
# The programs measured use the embedded engine's own settings again.
unset FIREBIRD FIREBIRD_LOCK FIREBIRD_TMP

BENCH_TOOLS=isql-fb bench_program bench_db "$work" "127.0.0.1/$port:$fb/data" "$password"
