#!/usr/bin/env bash
# The demo: installs what is missing, builds the sample server and client
# (default preset) and runs one request's road: ORB start-up -> discovery of
# the server factory over TCP -> InfoStore query read as property bags ->
# a refused query through the error model -> stop. Ends by itself.
#
#   scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target demo_server demo_client standin_cms
exec demo/run_demo.sh build/default/bin
