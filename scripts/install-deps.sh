#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; a machine that has them pays nothing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3
  libomniorb4-dev omniidl omniorb-nameserver libomnithread4-dev
  libssl-dev openssl nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev gperf
  rapidjson-dev libprotobuf-dev protobuf-compiler
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
