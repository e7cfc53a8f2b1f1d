#!/usr/bin/env bash
# Runs the demo programs of a build: starts omniNames (the name service) on a
# free port of 127.0.0.1 (or ZEP_DEMO_HOST) with its data in the scratch folder, starts the
# stand-in CMS, starts two demo_servers of one kind (the first takes its
# configuration from the CMS) and reads the address of each one's discovery
# listener and its factory's IOR from its first lines of output, files both
# servers in the CMS's table, changes the first server's configuration there
# with a query before and after, runs demo_client against both servers and
# the CMS (the CMS's lines shown beside the client's steps that caused them),
# kills the server that holds the client's marked query by its PID
# (the client's failover proxy then moves to the other server), waits for
# both servers to stop, checks that the other one ended with status 0,
# stops a third server with SIGTERM (status 0, its binding gone), checks
# that only the killed one left a binding in the name service, then stops
# the CMS and omniNames. Ends within about a minute whatever happens, and ends only
# the processes it started, by their PIDs.
#
# Both programs use a scratch folder for the registry (ZEP_REGISTRY_DIR) and
# the event log (ZEP_EVENTLOG), removed at the end, so the demo touches no
# system file; their message texts come from demo/resources. The registry
# holds the KVR values of the client's service manager; the folder also holds
# the demo user's credentials and the cluster's token key, made for this run
# and readable by the user only.
#
# ZEP_DEMO_HOST=::1 runs the whole road on IPv6 loopback instead (omniNames,
# the CMS and both servers listen there only).
#
#   demo/run_demo.sh <folder of demo_server and demo_client>
set -euo pipefail

bin_dir=${1:?usage: run_demo.sh <bin folder>}
demo_dir=$(cd "$(dirname "$0")" && pwd)
wait_seconds=15
host=${ZEP_DEMO_HOST:-127.0.0.1}
endpoint_host=$host
[[ $host == *:* ]] && endpoint_host="[$host]"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zep-demo.XXXXXX")
mkdir "$scratch/registry"
export ZEP_REGISTRY_DIR=$scratch/registry
# The client's service manager: the smallest call time-out (30 s), and no
# listening address beyond loopback.
cat >"$scratch/registry/machine.json" <<'KVR'
{"Software/Velmarch/KVR": {"ConnectionTimeout": "30000", "IPv4Server": "false", "IPv6Server": "false"}}
KVR
export ZEP_EVENTLOG=$scratch/events.log
export ZEP_RESOURCE_DIR=$demo_dir/resources

server_pid=""
second_pid=""
third_pid=""
killed_pid=""
killed_name=""
client_pid=""
cms_pid=""
names_pid=""
finish() {
  for pid in $client_pid $server_pid $second_pid $third_pid $cms_pid; do
    if kill -0 "$pid" 2>/dev/null; then
      echo "demo: stopping PID $pid" >&2
      kill "$pid" 2>/dev/null || true
    fi
  done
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
names_port=$(python3 -c 'import socket, sys; h = sys.argv[1]
s = socket.socket(socket.AF_INET6 if ":" in h else socket.AF_INET); s.bind((h, 0)); print(s.getsockname()[1])' "$host")
mkdir "$scratch/names"
exec 4< <(exec omniNames -start "$names_port" -always -datadir "$scratch/names" -nohostname \
                -ORBendPoint "giop:tcp:$endpoint_host:$names_port" 2>&1)
names_pid=$!
names_deadline=$((SECONDS + wait_seconds))
until read -r -t "$wait_seconds" -u 4 line && [[ $line == *"Root context is"* ]]; do
  if ((SECONDS >= names_deadline)) || ! kill -0 "$names_pid" 2>/dev/null; then
    echo "demo: omniNames did not start on $endpoint_host:$names_port" >&2
    exit 1
  fi
done
export ZEP_DEMO_NAMESERVER=$endpoint_host:$names_port
echo "demo: name service started (PID $names_pid) on $ZEP_DEMO_NAMESERVER"

# read_server <descriptor>: the server's two first lines, "discovery listener
# on <host>:<port>" and "factory <IOR>", into $discovery and $ior.
read_server() {
  local line
  if ! read -r -t "$wait_seconds" -u "$1" line || [[ $line != "discovery listener on "* ]]; then
    echo "demo: a server named no discovery listener within $wait_seconds s" >&2
    exit 1
  fi
  discovery=${line##* }
  if ! read -r -t "$wait_seconds" -u "$1" line || [[ $line != "factory IOR:"* ]]; then
    echo "demo: a server named no factory within $wait_seconds s" >&2
    exit 1
  fi
  ior=${line#factory }
}

# write_table <rows> [<servers>]: the stand-in CMS's table, with the first
# server's model (the most rows a query answers) and the servers' records,
# written aside and renamed over the table the CMS reads again.
write_table() {
  cat >"$scratch/cms-table.new" <<TABLE
{"cluster": "democluster",
 "models": [{"server": "demo.SampleServer", "rows": $1}],
 "servers": [${2:-}]}
TABLE
  mv "$scratch/cms-table.new" "$scratch/cms-table.json"
}

# next_line <descriptor> <seconds>: the descriptor's next line, whole, into
# $line (status 0); 1 at the end of its output; 2 when no whole line came
# within the time. What was read of a line when the time ran out is kept for
# the next call, so a line read slowly (bash reads a pipe a byte at a time) is
# never cut in two.
declare -A partial=()
next_line() {
  local part status=0
  IFS= read -r -t "$2" -u "$1" part || status=$?
  partial[$1]+=$part
  if ((status > 128)); then return 2; fi
  line=${partial[$1]}
  partial[$1]=""
  ((status == 0)) || [[ -n $line ]]
}

# relay_road: the lines of the road (descriptor 6) that have come so far,
# shown.
relay_road() {
  local line
  while read -t 0 -u 6 && next_line 6 "$wait_seconds"; do
    printf '%s\n' "$line"
  done
}

# cms_until <pattern>: the road's lines, shown, up to the first of the CMS's
# lines that matches.
cms_until() {
  local line
  while next_line 6 "$wait_seconds"; do
    printf '%s\n' "$line"
    if [[ $line == "$cms_prefix"$1 ]]; then return 0; fi
  done
  echo "demo: the stand-in CMS wrote no line like \"$1\" within $wait_seconds s" >&2
  exit 1
}

# kill_marked <descriptor>: kills the server whose output that is by its PID
# ($killed_pid, $killed_name).
kill_marked() {
  if (($1 == 3)); then
    killed_pid=$server_pid killed_name=demo.SampleServer
  else
    killed_pid=$second_pid killed_name=demo.SampleServer2
  fi
  kill -KILL "$killed_pid"
  echo "demo: $killed_name (PID $killed_pid) killed by its PID during the marked query"
}

# follow_client: shows the road's lines while the client runs. The first
# server that writes that it holds a marked query (descriptors 3 and 5) is
# killed, after the lines written before it are shown; the servers' lines
# are not shown.
follow_client() {
  local fd line
  while kill -0 "$client_pid" 2>/dev/null; do
    for fd in 3 5; do
      while read -t 0 -u "$fd" && next_line "$fd" "$wait_seconds"; do
        if [[ -z $killed_pid && $line == "marked query"* ]]; then
          relay_road
          kill_marked "$fd"
        fi
      done
    done
    if next_line 6 0.05; then printf '%s\n' "$line"; fi
  done
  relay_road
}

# The demo's one user gets a password made for this run, and the cluster a
# key for its failover tokens; only this user may read them, and nothing
# prints them.
(
  umask 077
  printf 'demo\n%s\n' "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" >"$scratch/credentials"
  od -An -N32 -tx1 /dev/urandom | tr -d ' \n' >"$scratch/token.key"
)

# The stand-in CMS starts first, so that the first server can ask it for its
# configuration. Its input is a pipe that this script holds open (descriptor
# 7); closing it stops the CMS. The road (descriptor 6) is one pipe that the
# CMS and the client write their lines to, the CMS's marked by their prefix:
# one pipe keeps the order in which they were written, so the line of a
# request the client made to the CMS comes before the client's line with
# the answer.
cms_prefix="stand-in CMS: "
write_table 2
mkfifo "$scratch/cms.in" "$scratch/road"
"$bin_dir/standin_cms" --table "$scratch/cms-table.json" --host "$host" --name-server "$ZEP_DEMO_NAMESERVER" \
  --credentials "$scratch/credentials" --token-key "$scratch/token.key" --line-prefix "$cms_prefix" \
  <"$scratch/cms.in" >"$scratch/road" &
cms_pid=$!
exec 7>"$scratch/cms.in"
exec 6<"$scratch/road"
if ! next_line 6 "$wait_seconds" || [[ $line != "${cms_prefix}cms "* ]]; then
  echo "demo: the stand-in CMS named no address within $wait_seconds s" >&2
  exit 1
fi
cms=${line#"${cms_prefix}"cms }
cms_ior=${cms#* }
cms=${cms%% *}
echo "demo: stand-in CMS started (PID $cms_pid) as $cms"

# Each server's output comes through a pipe (descriptors 3 and 5); $! is its PID.
exec 3< <(exec "$bin_dir/demo_server" --host "$host" --cms "$cms_ior")
server_pid=$!
read_server 3
first_discovery=$discovery first_ior=$ior
echo "demo: server started (PID $server_pid), discovery listener on $first_discovery"
exec 5< <(exec "$bin_dir/demo_server" --host "$host" --name demo.SampleServer2)
second_pid=$!
read_server 5
second_discovery=$discovery
echo "demo: second server started (PID $second_pid), discovery listener on $second_discovery"

servers='
  {"id": 201, "name": "demo.SampleServer", "server": "'$first_discovery'", "kind": "APSClassFactory", "ior": "'$first_ior'"},
  {"id": 202, "name": "demo.SampleServer2", "server": "'$second_discovery'", "kind": "APSClassFactory", "ior": "'$ior'"}'
write_table 2 "$servers"
echo "demo: both servers in the stand-in CMS's table"

# The first server's configuration: the CMS pushed its model when the server
# registered, and the server answered what it applied. A change in the
# table is pushed as an update, and the next query shows it.
cms_until "commit demo.SampleServer version 1 *"
timeout "$wait_seconds" "$bin_dir/demo_client" --query "$first_discovery"
write_table 5 "$servers"
echo "demo: the table allows the first server 5 rows a query"
cms_until "commit demo.SampleServer version 2 *"
discovery=$first_discovery

# The client runs beside the script: its failover proxy makes a marked
# query, and the server that holds it is stopped by its PID mid-call.
timeout "$wait_seconds" "$bin_dir/demo_client" "$discovery" "$second_discovery" "$cms" \
  --credentials "$scratch/credentials" >"$scratch/road" &
client_pid=$!
follow_client
client_status=0
wait "$client_pid" || client_status=$?
client_pid=""
if ((client_status != 0)); then
  echo "demo: the client failed (status $client_status)" >&2
  exit 1
fi
if [[ -z $killed_pid ]]; then
  echo "demo: no server wrote a marked query" >&2
  exit 1
fi

# The client asked both servers to stop: each one's output ends when it exits.
deadline=$((SECONDS + wait_seconds))
for fd in 3 5; do
  while ((SECONDS < deadline)); do
    status=0
    read -r -t 1 -u "$fd" _ || status=$?
    ((status == 0 || status > 128)) || break   # 1 is the end of the output
  done
done
for pid in $server_pid $second_pid; do
  if kill -0 "$pid" 2>/dev/null && ((SECONDS >= deadline)); then
    echo "demo: a server did not stop within $wait_seconds s" >&2
    exit 1
  fi
  if [[ $pid == "$killed_pid" ]]; then
    wait "$pid" || true
    continue
  fi
  if ! wait "$pid"; then
    echo "demo: the server with PID $pid ended with a failure" >&2
    exit 1
  fi
done
server_pid="" second_pid=""
echo "demo: servers stopped"

# A server ended by SIGTERM stops as killServer(0xFFFF) stops it: it unbinds
# its factory (the bindings below show none of it) and ends with status 0.
exec 8< <(exec "$bin_dir/demo_server" --host "$host" --name demo.SampleServer3)
third_pid=$!
read_server 8
kill -TERM "$third_pid"
deadline=$((SECONDS + wait_seconds))
while kill -0 "$third_pid" 2>/dev/null && ((SECONDS < deadline)); do
  read -r -t 1 -u 8 _ || true
done
third_status=0
wait "$third_pid" || third_status=$?
echo "demo: demo.SampleServer3 (PID $third_pid) stopped by SIGTERM with status $third_status"
third_pid=""
if ((third_status != 0)); then
  echo "demo: the server ended by SIGTERM did not stop cleanly" >&2
  exit 1
fi
bindings=$(timeout "$wait_seconds" "$bin_dir/demo_client" --bindings)
printf '%s\n' "$bindings"
# The killed server could not unbind its factory; the other one did.
if [[ $bindings != *": 1 factory of kind"* || $bindings != *"  $killed_name (APSClassFactory)"* ]]; then
  echo "demo: the name service holds other bindings than the killed server's" >&2
  exit 1
fi
exec 7>&-
while next_line 6 "$wait_seconds"; do
  printf '%s\n' "$line"
done
wait "$cms_pid"
echo "demo: stand-in CMS stopped"
kill "$names_pid"
wait "$names_pid" || true
names_pid=""
echo "demo: name service stopped"
