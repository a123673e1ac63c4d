#!/usr/bin/env bash
# Runs the client against the bundled contest server, from a fresh Debian 12 machine:
# installs what is missing, builds, starts morlix-contest-server with its demo accounts, lays out a
# program folder for the client with the config.ini that the server serves, and starts the client
# (under xvfb-run when there is no display). Closing the client stops the server it started.
#   MORLIX_HTTP_PORT    HTTP port of the server (default 8960)
#   MORLIX_RUN_DIR      where the program folder and the server data live (default .run/)
#   MORLIX_EXCHANGE_HOURS=1  the market keeps exchange hours (trading days 09:30-11:30, 13:00-15:00);
#                       by default it trades around the clock (--always-open), so practice works at any hour
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh

port=${MORLIX_HTTP_PORT:-8960}
run_dir=${MORLIX_RUN_DIR:-$root/.run}
build_dir=$root/build-run
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORLIX_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target morlix-client morlix-contest-server

mkdir -p "$run_dir/client" "$run_dir/server-data"
market_hours=(--always-open)
[ "${MORLIX_EXCHANGE_HOURS:-0}" = 1 ] && market_hours=()
"$build_dir/server/morlix-contest-server" --data "$run_dir/server-data" --http-port "$port" --demo-accounts \
  "${market_hours[@]}" \
  >"$run_dir/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
  curl -fsS "http://127.0.0.1:$port/config.ini" -o "$run_dir/client/config.ini" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$run_dir/server.log"; exit 1; }
  sleep 0.1
done
[ -s "$run_dir/client/config.ini" ] || { echo "The contest server did not answer on port $port." >&2; exit 1; }

# The client reads config.ini and its settings beside its own executable, so it runs from a copy.
cp "$build_dir/src/app/morlix-client" "$run_dir/client/"
cp -r "$build_dir/src/app/assets/." "$run_dir/client/" 2>/dev/null || true

echo "Contest server on http://127.0.0.1:$port/ (log: $run_dir/server.log). Demo accounts: demo / vipdemo, password demo123."
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$run_dir/client/morlix-client"
else
  xvfb-run -a -s "-screen 0 1280x800x24" "$run_dir/client/morlix-client"
fi
