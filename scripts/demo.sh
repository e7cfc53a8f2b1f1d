#!/usr/bin/env bash
# The demo: builds the sample server and client (default preset) and runs one
# request's road: client -> server factory -> InfoStore query -> stop.
#
#   scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default --target demo_server demo_client
exec demo/run_demo.sh build/default/bin
