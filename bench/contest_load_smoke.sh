#!/usr/bin/env bash
# The smoke run of contest_load (see bench/CMakeLists.txt): five contestants for a second against a
# contest server of its own on a new data folder, which ends with this script.
#   contest_load_smoke.sh SERVER_PROGRAM CONTEST_LOAD_PROGRAM
set -euo pipefail
server=$1
load=$2
work=$(mktemp -d)
pid=
finish() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
# The server dies with this shell even when the shell is killed without a chance to clean up.
setpriv --pdeathsig KILL "$server" --data "$work/data" --http-port 0 --track-port 0 --always-open \
  >"$work/server.log" 2>&1 &
pid=$!
port=
for _ in $(seq 300); do
  # The whole line, so that a port still being written is not read short.
  port=$(sed -n 's|.*listening on http://[^:]*:\([0-9]*\)/ and tracking port [0-9]* .*|\1|p' "$work/server.log")
  [ -n "$port" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the contest server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
status=0
"$load" --server "http://127.0.0.1:$port/" --pid "$pid" --admin "$server admin --data $work/data" \
  --contestants 5 --seconds 1 --idle-seconds 0 --quote-interval 0.5 --orders-per-minute 60 || status=$?
if [ $status -ne 0 ]; then
  echo "contest_load failed; the server said:" >&2
  cat "$work/server.log" >&2
fi
exit $status
