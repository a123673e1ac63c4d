#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: a temporary folder, a free port on 127.0.0.1, a
# superuser "morlix" whose password reaches clients only through PGPASSWORD.
#   eval "$(scripts/postgres-cluster.sh start)"   points the tests at a new cluster
#   scripts/postgres-cluster.sh stop "$MORLIX_POSTGRES_CLUSTER"   stops it and removes its folder
# initdb refuses to run as root, so as root the cluster runs as the package's postgres user.
# Exit code 3: no PostgreSQL server programs on this machine.
set -euo pipefail

command=${1:-}
dir=${2:-}
usage="usage: $0 start | $0 stop DIR"

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "PostgreSQL server programs not found (Debian package postgresql)" >&2
  exit 3
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

case $command in
start)
  # Directly under /tmp, so that the postgres user can reach it.
  dir=$(mktemp -d /tmp/morlix-postgres.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  printf '%s\n' "$password" >"$dir/pwfile"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pwfile"
  chmod 600 "$dir/pwfile"
  as_owner "$bin/initdb" -D "$dir/data" -U morlix --pwfile="$dir/pwfile" --auth=scram-sha-256 \
    -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  rm -f "$dir/pwfile"
  port=$(free_port)
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start \
    >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  echo "export MORLIX_POSTGRES_CLUSTER=$dir"
  echo "export MORLIX_TEST_POSTGRES=postgresql://morlix@127.0.0.1:$port/postgres"
  echo "export PGPASSWORD=$password"
  ;;
stop)
  [ -n "$dir" ] || { echo "$usage" >&2; exit 2; }
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "$usage" >&2
  exit 2
  ;;
esac
