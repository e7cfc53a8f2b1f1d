#!/usr/bin/env bash
# Installs the build into a scratch prefix, then builds and runs the host of
# host/ against that copy twice: as a CMake package and through pkg-config.
# Every installed header is compiled once too, so none needs the source tree.
# Then builds the examples against the same copy and runs them against
# omniNames and the build's stand-in CMS. Only the SSL plug-in links omniORB's
# SSL transport; a host that asks for SSL finds the plug-in, and without it
# gets the start-up error that names it.
#   install_test.sh <build folder> <host folder> <c++ compiler> <c++ flags> <linker flags> <examples folder>
set -euo pipefail
build=$1 host=$2 cxx=$3 cxxflags=$4 ldflags=$5 examples=$6
expected=$'host: SI_NAME Report, text 3&3=Report,0P\nhost: INV_OBJREF\nhost: a proxy over no service'
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name zep.pc -print -quit)")/..
include=$prefix/include/zep

# Runs a host program and checks what it printed.
run_host() {
  local out
  out=$("$@")
  echo "$out"
  [[ $out == "$expected" ]] || { echo "unexpected output of $1" >&2; return 1; }
}

# One translation unit that includes every installed header.
for header in $(cd "$include" && find . -name '*.h' | sort); do
  echo "#include \"${header#./}\""
done >"$scratch/allheaders.cpp"

echo "== CMake package"
cmake -S "$host" -B "$scratch/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DZEP_HOST_EXTRA_SOURCES="$scratch/allheaders.cpp" >/dev/null
cmake --build "$scratch/cmake" >/dev/null
run_host "$scratch/cmake/host"

echo "== pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046,SC2086  # the flags are lists of words
"$cxx" -std=c++17 $cxxflags "$host/host.cpp" "$scratch/allheaders.cpp" \
  $(pkg-config --cflags --libs zep) $ldflags -o "$scratch/host-pc"
LD_LIBRARY_PATH=$libdir run_host "$scratch/host-pc"

echo "== examples"
cmake -S "$examples" -B "$scratch/examples" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$scratch/examples" >/dev/null
"$examples/run_examples.sh" "$scratch/examples" "$build/bin"

echo "== SSL transport"
# What carries libomnisslTP4 as a needed library: the plug-in alone.
needing=$(for file in "$libdir"/lib*.so "$scratch/cmake/host" "$scratch/host-pc" "$scratch/examples"/example_* \
            "$build/bin/demo_server" "$build/bin/demo_client"; do
  readelf -d "$file" | grep -q 'NEEDED.*libomnisslTP4' && basename "$file"
done || true)
[[ $needing == libzeporbssl.so ]] || { echo "libomnisslTP4 is needed by: $needing" >&2; exit 1; }
if grep -rq omnisslTP4 "$libdir/cmake/Zep" "$libdir/pkgconfig/zep.pc"; then
  echo "the package asks hosts to link libomnisslTP4" >&2
  exit 1
fi
# Found beside the installed libraries, the plug-in loads and the settings are read.
expected='host: The SSL setting ssl_certdir is missing or empty.'
run_host "$scratch/cmake/host" ssl
rm "$libdir"/libzeporbssl.so*
expected="host: The SSL file libzeporbssl.so could not be loaded. It holds the ORB's SSL transport and belongs beside \
the ZEP libraries: libzeporbssl.so: cannot open shared object file: No such file or directory"
run_host "$scratch/cmake/host" ssl
