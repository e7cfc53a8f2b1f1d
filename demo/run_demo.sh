#!/usr/bin/env bash
# Runs the demo programs of a build: starts demo_server on 127.0.0.1, reads the
# factory's IOR from its first line of output, runs demo_client against it and
# waits for the server to stop. Ends within about 30 s whatever happens, and
# ends only the server it started.
#
#   demo/run_demo.sh <folder of demo_server and demo_client>
set -euo pipefail

bin_dir=${1:?usage: run_demo.sh <bin folder>}
wait_seconds=20

# The server's output comes through a pipe on descriptor 3; $! is its PID.
exec 3< <(exec "$bin_dir/demo_server")
server_pid=$!
stop_server() {
  if kill -0 "$server_pid" 2>/dev/null; then
    echo "demo: stopping the server (PID $server_pid)" >&2
    kill "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT

if ! read -r -t "$wait_seconds" -u 3 ior; then
  echo "demo: the server printed no IOR within $wait_seconds s" >&2
  exit 1
fi
echo "demo: server started (PID $server_pid)"

timeout "$wait_seconds" "$bin_dir/demo_client" "$ior"

# The client asked the server to stop: its output ends when it exits.
deadline=$((SECONDS + wait_seconds))
while ((SECONDS < deadline)); do
  status=0
  read -r -t 1 -u 3 _ || status=$?
  ((status == 0 || status > 128)) || break   # 1 is the end of the output
done
if kill -0 "$server_pid" 2>/dev/null && ((SECONDS >= deadline)); then
  echo "demo: the server did not stop within $wait_seconds s" >&2
  exit 1
fi
wait "$server_pid"
echo "demo: server stopped"
