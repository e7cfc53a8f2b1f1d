#!/usr/bin/env bash
# Runs the demo programs of a build: starts omniNames (the name service) on a
# free port of 127.0.0.1 with its data in the scratch folder, starts
# demo_server, reads the address of its discovery listener from its first
# line of output, runs demo_client against it, waits for the server to stop
# and stops omniNames. Ends within about a minute whatever happens, and ends
# only the processes it started, by their PIDs.
#
# Both programs use a scratch folder for the registry (ZEP_REGISTRY_DIR) and
# the event log (ZEP_EVENTLOG), removed at the end, so the demo touches no
# system file; their message texts come from demo/resources.
#
#   demo/run_demo.sh <folder of demo_server and demo_client>
set -euo pipefail

bin_dir=${1:?usage: run_demo.sh <bin folder>}
demo_dir=$(cd "$(dirname "$0")" && pwd)
wait_seconds=15

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zep-demo.XXXXXX")
mkdir "$scratch/registry"
export ZEP_REGISTRY_DIR=$scratch/registry
export ZEP_EVENTLOG=$scratch/events.log
export ZEP_RESOURCE_DIR=$demo_dir/resources

server_pid=""
names_pid=""
finish() {
  if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then
    echo "demo: stopping the server (PID $server_pid)" >&2
    kill "$server_pid" 2>/dev/null || true
  fi
  if [[ -n $names_pid ]] && kill -0 "$names_pid" 2>/dev/null; then
    kill "$names_pid" 2>/dev/null || true
    wait "$names_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap finish EXIT

# The name service: omniNames on a port the system just handed out. Its log
# comes through a pipe on descriptor 4; the line with its root context says
# it serves.
names_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir "$scratch/names"
exec 4< <(exec omniNames -start "$names_port" -always -datadir "$scratch/names" -nohostname \
                -ORBendPoint "giop:tcp:127.0.0.1:$names_port" 2>&1)
names_pid=$!
names_deadline=$((SECONDS + wait_seconds))
until read -r -t "$wait_seconds" -u 4 line && [[ $line == *"Root context is"* ]]; do
  if ((SECONDS >= names_deadline)) || ! kill -0 "$names_pid" 2>/dev/null; then
    echo "demo: omniNames did not start on 127.0.0.1:$names_port" >&2
    exit 1
  fi
done
export ZEP_DEMO_NAMESERVER=127.0.0.1:$names_port
echo "demo: name service started (PID $names_pid) on $ZEP_DEMO_NAMESERVER"

# The server's output comes through a pipe on descriptor 3; $! is its PID.
exec 3< <(exec "$bin_dir/demo_server")
server_pid=$!

# "discovery listener on 127.0.0.1:<port>"
if ! read -r -t "$wait_seconds" -u 3 line || [[ $line != "discovery listener on "* ]]; then
  echo "demo: the server named no discovery listener within $wait_seconds s" >&2
  exit 1
fi
discovery=${line##* }
echo "demo: server started (PID $server_pid), discovery listener on $discovery"

timeout "$wait_seconds" "$bin_dir/demo_client" "$discovery"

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
kill "$names_pid"
wait "$names_pid" || true
names_pid=""
echo "demo: name service stopped"
