#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests of the team store.
#   pgserver.sh start DIR   initialises a cluster in DIR (created when missing), starts it on
#                           127.0.0.1 and a free port, and prints the export lines to stdout:
#                           ZOQA_TEST_PG (a URL with password), ZOQA_TEST_PG_DIR
#   pgserver.sh stop DIR    stops it (the folder stays; remove it afterwards)
#   pgserver.sh restart DIR starts it again on the same port after a stop
# As root the server runs as the unprivileged user "postgres" (or "nobody"), since the server
# refuses to run as root.
set -euo pipefail

cmd="${1:-}"
dir="${2:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|restart DIR" >&2
  exit 2
fi

bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "pgserver: no PostgreSQL server installed (package postgresql)" >&2
  exit 1
fi

as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    local user=postgres
    id -u postgres >/dev/null 2>&1 || user=nobody
    runuser -u "$user" -- "$@"
  else
    "$@"
  fi
}

free_port() {
  local port
  for port in $(seq 55432 55532); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  echo "pgserver: no free port" >&2
  exit 1
}

pg_start() {
  local port
  port="$(cat "$dir/port")"
  as_server_user "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-h 127.0.0.1 -p $port -k $dir -F -c max_connections=200" start >/dev/null
}

case "$cmd" in
  start)
    mkdir -p "$dir"
    password="zq$RANDOM$RANDOM"
    printf '%s\n' "$password" >"$dir/pw"
    free_port >"$dir/port"
    if [ "$(id -u)" -eq 0 ]; then
      user=postgres
      id -u postgres >/dev/null 2>&1 || user=nobody
      chown -R "$user" "$dir"
    fi
    as_server_user "$bin/initdb" -D "$dir/data" -U zoqa -A scram-sha-256 --pwfile="$dir/pw" \
      -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
    pg_start
    echo "export ZOQA_TEST_PG='postgresql://zoqa:$password@127.0.0.1:$(cat "$dir/port")/postgres'"
    echo "export ZOQA_TEST_PG_DIR='$dir'"
    ;;
  restart)
    pg_start
    ;;
  stop)
    as_server_user "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  *)
    echo "usage: $0 start|stop|restart DIR" >&2
    exit 2
    ;;
esac
