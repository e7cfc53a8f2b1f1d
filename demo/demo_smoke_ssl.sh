#!/usr/bin/env bash
# The demo smoke test over SSL: makes a CA and one certificate it signed
# with the openssl command line in a scratch folder (mode 0700, removed at
# the end) and runs demo_smoke.sh with every program's start-up options in
# VLE_CMDLINE: protocol "mixed" (connect by SSL and plain IIOP, accept SSL
# only) beside the plain omniNames.
#
#   demo/demo_smoke_ssl.sh <folder of demo_server and demo_client>
set -uo pipefail

bin_dir=${1:?usage: demo_smoke_ssl.sh <bin folder>}
certs=$(mktemp -d "${TMPDIR:-/tmp}/zep-demo-certs.XXXXXX")
trap 'rm -rf "$certs"' EXIT
if ! (
  set -e
  cd "$certs"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=Zep Demo CA'
  openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out demo.key
  openssl req -new -key demo.key -subj '/CN=zep demo' -out demo.csr
  openssl x509 -req -in demo.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out demo.pem
  : >pass.txt   # the key is not encrypted, and the pass-phrase file is required all the same
) >/dev/null 2>&1; then
  echo "smoke: openssl made no certificates" >&2
  exit 1
fi
export VLE_CMDLINE="-protocol=mixed -ssl_certdir=$certs -ssl_mycertificate=demo.pem -ssl_trustedcertificate=ca.pem \
-ssl_mykey=demo.key -ssl_mykey_passphrase=pass.txt"
output=$("$(dirname "$0")/demo_smoke.sh" "$bin_dir" 2>&1)
status=$?
printf '%s\n' "$output"
# omniORB warns of an SSL transport loaded without a context: a program whose
# SSL set-up stopped half way. One that left SSL out is reached by nobody.
if grep -q "SSL CA certificate location is not set" <<<"$output"; then
  echo "smoke: a program ran without its SSL context" >&2
  exit 1
fi
exit "$status"
