#!/usr/bin/env bash
# The demo: installs what is missing, builds the sample server, the client
# and the stand-in CMS (default preset) and runs one request's road: the name
# service and the CMS start -> two servers start and register -> the client
# finds their factories (name service, discovery port, CMS) -> InfoStore
# queries read as property bags -> a refused query through the error model
# -> the user's logon through the service manager -> managed InfoStores
# through failover proxies -> a server killed mid-call, the call answered by
# the other -> stop. Ends by itself (demo/README.md tells the road).
#
#   scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target demo_server demo_client standin_cms
exec demo/run_demo.sh build/default/bin
