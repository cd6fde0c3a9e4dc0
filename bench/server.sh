# Sourced by the benchmark scripts that measure through a Firebird server:
#
#   start_private_server DIR   starts the packaged /usr/sbin/firebird from a
#                              folder of its own in DIR and sets
#                              SERVER_PORT, SERVER_PASSWORD (of SYSDBA) and
#                              SERVER_DATA (a folder the server reaches);
#   stop_private_server        stops it (call it from the script's EXIT trap).
#
# The folder holds its firebird.conf (a free port on 127.0.0.1), a copy of
# the packaged security3.fdb whose SYSDBA password is set first with embedded
# isql-fb, and links to the packaged plugins, intl, lib and firebird.msg.
# Nothing installed on the machine changes. The server runs as the current
# user, so it opens any database file of the user by its path.

SERVER_PID=

start_private_server() {
  local packaged=/usr/lib/x86_64-linux-gnu/firebird/3.0
  local fb=$1/server
  mkdir -p "$fb/lock" "$fb/tmp" "$fb/data"
  local f
  for f in plugins intl lib firebird.msg; do ln -sfn "$packaged/$f" "$fb/$f"; done
  cp /var/lib/firebird/3.0/system/security3.fdb "$fb/security3.fdb"
  chmod 600 "$fb/security3.fdb"
  echo "security.db = $fb/security3.fdb" >"$fb/databases.conf"
  SERVER_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  # The configuration names the copy as the security database before isql
  # runs: without it the embedded engine would change the machine's own.
  printf 'RemoteServicePort = %s\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\nSecurityDatabase = %s/security3.fdb\n' \
    "$SERVER_PORT" "$fb" >"$fb/firebird.conf"
  SERVER_PASSWORD=b$RANDOM$RANDOM
  SERVER_DATA=$fb/data
  (
    export FIREBIRD=$fb FIREBIRD_LOCK=$fb/lock FIREBIRD_TMP=$fb/tmp
    unset ISC_USER ISC_PASSWORD
    printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n" "$SERVER_PASSWORD" |
      isql-fb -q -user SYSDBA "$fb/security3.fdb"
  )
  # The programs measured keep the embedded engine's own settings: only the
  # server sees the folder's.
  FIREBIRD=$fb FIREBIRD_LOCK=$fb/lock FIREBIRD_TMP=$fb/tmp /usr/sbin/firebird &
  SERVER_PID=$!
  local _
  for _ in $(seq 200); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $SERVER_PORT), 1)" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "the private Firebird server did not start" >&2
  return 1
}

stop_private_server() {
  if [ -n "$SERVER_PID" ]; then
    # A graceful stop may wait on the server's own timers: ten seconds, then
    # no more.
    kill "$SERVER_PID" 2>/dev/null || true
    local _
    for _ in $(seq 100); do
      kill -0 "$SERVER_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=
  fi
}
