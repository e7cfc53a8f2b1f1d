#!/usr/bin/env bash
# Runs the examples against a real omniNames and the stand-in CMS, all on
# 127.0.0.1: starts the name service and the CMS, starts example_server,
# files it in the CMS's table, runs example_client, closes the server's
# input and checks what both printed. Ends within about a minute whatever
# happens, and ends only the processes it started, by their PIDs.
#
#   examples/run_examples.sh <folder of example_client and example_server> <folder of standin_cms>
set -euo pipefail

examples=${1:?usage: run_examples.sh <examples folder> <standin_cms folder>}
standins=${2:?usage: run_examples.sh <examples folder> <standin_cms folder>}
wait_seconds=15
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zep-examples.XXXXXX")
names_pid="" cms_pid="" server_pid=""
finish() {
  for pid in $server_pid $cms_pid $names_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap finish EXIT

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# read_line <descriptor> <text>: the first line that holds the text, into $line.
read_line() {
  while read -r -t "$wait_seconds" -u "$1" line; do
    [[ $line == *"$2"* ]] && return 0
  done
  echo "examples: no line \"$2...\" within $wait_seconds s" >&2
  exit 1
}

# The client's KVR settings: the smallest call time-out, listening on loopback only.
mkdir "$scratch/registry"
export ZEP_REGISTRY_DIR=$scratch/registry ZEP_EVENTLOG=$scratch/events.log
echo '{"Software/Velmarch/KVR": {"ConnectionTimeout": "30000", "IPv4Server": "false", "IPv6Server": "false"}}' \
  >"$scratch/registry/machine.json"

names_port=$(free_port)
mkdir "$scratch/names"
exec 4< <(exec omniNames -start "$names_port" -always -datadir "$scratch/names" -nohostname \
                -ORBendPoint "giop:tcp:127.0.0.1:$names_port" 2>&1)
names_pid=$!
read_line 4 "Root context is"

(umask 077; printf 'example\n%s\n' "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" >"$scratch/credentials"
 od -An -N32 -tx1 /dev/urandom | tr -d ' \n' >"$scratch/token.key")
write_table() {
  echo "{\"cluster\": \"examples\", \"models\": [], \"servers\": [$1]}" >"$scratch/table.new"
  mv "$scratch/table.new" "$scratch/table.json"
}
write_table ""
mkfifo "$scratch/cms.in"
exec 6< <(exec "$standins/standin_cms" --table "$scratch/table.json" --host 127.0.0.1 \
            --name-server "127.0.0.1:$names_port" --credentials "$scratch/credentials" \
            --token-key "$scratch/token.key" <"$scratch/cms.in")
cms_pid=$!
exec 7>"$scratch/cms.in"
read_line 6 "cms "
cms=${line#cms }
cms=${cms%% *}

port=$(free_port)
mkfifo "$scratch/server.in"
exec 3< <(exec "$examples/example_server" example.Store ExampleKind "127.0.0.1:$names_port" "$port" \
            -ORBendPoint giop:tcp:127.0.0.1: <"$scratch/server.in")
server_pid=$!
exec 5>"$scratch/server.in"
read_line 3 "factory IOR:"
write_table "{\"id\": 301, \"name\": \"example.Store\", \"server\": \"127.0.0.1:$port\", \"kind\": \"ExampleKind\", \"ior\": \"${line#factory }\"}"

timeout "$wait_seconds" "$examples/example_client" "$cms" ExampleKind "$scratch/credentials" | tee "$scratch/client.out"
exec 5>&-   # the server's input closes: it stops
read_line 3 "server: stopped"
echo "$line"
wait "$server_pid"
server_pid=""
expected=$'client: logged on\nclient: 1 row from example.Store'
if [[ $(cat "$scratch/client.out") != "$expected" ]]; then
  echo "examples: the client printed something else" >&2
  exit 1
fi
echo "examples: passed"
