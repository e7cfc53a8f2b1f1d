#!/usr/bin/env bash
# The demo as a smoke test: runs run_demo.sh on a build's programs and checks
# the key lines of its output, one for each step of the road, on 127.0.0.1
# or, with ZEP_DEMO_HOST=::1, on IPv6 loopback.
#
#   demo/demo_smoke.sh <folder of demo_server and demo_client>
set -uo pipefail

bin_dir=${1:?usage: demo_smoke.sh <bin folder>}
output=$("$(dirname "$0")/run_demo.sh" "$bin_dir" 2>&1)
status=$?
printf '%s\n' "$output"
if ((status != 0)); then
  echo "smoke: run_demo.sh ended with $status" >&2
  exit 1
fi

expected=(
  '^demo: name service started \(PID [0-9]+\) on HOST:[0-9]+$'
  '^name service at HOST:[0-9]+: 2 factories of kind "APSClassFactory" in context "demo"$'
  '^  demo\.SampleServer \(APSClassFactory\)$'
  '^  demo\.SampleServer2 \(APSClassFactory\)$'
  '^demo: server started \(PID [0-9]+\), discovery listener on HOST:[0-9]+$'
  '^demo: second server started \(PID [0-9]+\), discovery listener on HOST:[0-9]+$'
  '^factory manager: demo\.SampleServer in context "demo" is up$'
  '^factory manager: demo\.SampleServer2 in context "demo" is up$'
  '^factory manager: 2 factories known$'
  '^name service: demo\.SampleServer started [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}$'
  '^host port HOST:[0-9]+: demo\.SampleServer2 started [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4}$'
  '^demo: stand-in CMS started \(PID [0-9]+\) as HOST:[0-9]+$'
  '^demo: both servers in the stand-in CMS.s table$'
  '^stand-in CMS: register_query demo\.SampleServer$'
  '^stand-in CMS: commit demo\.SampleServer version 1 disabled false config error 0 container 201 version 1: Rows=2$'
  '^query "SELECT SI_ID, SI_NAME, SI_DESCRIPTION FROM KX_INFOOBJECTS": 2 objects$'
  '^stand-in CMS: push demo\.SampleServer 2$'
  '^stand-in CMS: commit demo\.SampleServer version 2 disabled false config error 0 container 201 version 2: Rows=5$'
  '^discovery at HOST:[0-9]+: factory "demo\.SampleServer" of kind "APSClassFactory"$'
  '^  factory address HOST:[0-9]+ \(FAMILY\)$'
  '^query "SELECT SI_ID, SI_NAME, SI_DESCRIPTION FROM KX_INFOOBJECTS": 5 objects$'
  '^  23 Quarterly Sales  Sales per region and quarter$'
  '^bag of "Administrators" as text: 3&1=User%20group%20of%20the%20administrators,0P&2=31,03&3=Administrators,0P$'
  '^  read back: 3 properties, SI_NAME "Administrators", same text: yes$'
  '^request: kind aps, CMS HOST(:6400)?, criteria SI_NAME = .Administrators., service InfoStore$'
  '^  5 rows filed by SI_NAME; criteria =\(SI_NAME,Administrators,\) picked 1: 31 Administrators$'
  '^  code 0x8004000A$'
  '^  message: The sample repository has no table "KX_NOSUCHTABLE"\.$'
  '^cms at HOST:[0-9]+: factory found by RawSocketDirectory$'
  "^stand-in CMS: query SELECT SI_NAME, SI_SERVER_NAME, SI_SERVER_KIND, SI_SERVER_IOR, SI_SERVER_IS_ALIVE FROM KX_SYSTEMOBJS WHERE \\(SI_PARENTID=16 AND SI_SERVER_KIND = 'APSClassFactory'\\) ORDER BY SI_NAME ASC$"
  '^server query on its InfoStore: 2 servers of kind "APSClassFactory"$'
  '^  demo\.SampleServer  server HOST:[0-9]+, alive 1$'
  '^  demo\.SampleServer2  server HOST:[0-9]+, alive 1$'
  '^round robin over 2 servers: (demo\.SampleServer2?), (demo\.SampleServer2?), \1$'
  '^  InfoStore of demo\.SampleServer2?: handed out$'
  '^stand-in CMS: logon granted session #1$'
  '^service manager: demo logged on to the CMS HOST:[0-9]+ through its Logon$'
  '^managed InfoStore 1: 5 objects from demo\.SampleServer2?$'
  '^managed InfoStore 2: 5 objects from demo\.SampleServer2?$'
  '^round robin: both servers served$'
  '^failover proxy, call 1: answered by demo\.SampleServer2?$'
  '^demo: demo\.SampleServer2? \(PID [0-9]+\) killed by its PID during the marked query$'
  '^failover proxy, call 2 \(marked\): answered by demo\.SampleServer2?$'
  '^failover: the other server answered the call$'
  '^servers asked to stop: 1 of 2 \(a server killed on purpose is gone already\)$'
  '^demo: servers stopped$'
  '^demo: demo\.SampleServer3 \(PID [0-9]+\) stopped by SIGTERM with status 0$'
  '^name service at HOST:[0-9]+: 1 factory of kind "APSClassFactory" in context "demo"$'
  '^demo: stand-in CMS stopped$'
  '^demo: name service stopped$'
)
# Lines whose order is fixed: the CMS's line of a request between the
# client's lines before and after it, and the kill within the marked call.
in_order=(
  '^cms at HOST:[0-9]+: factory found by RawSocketDirectory$'
  '^stand-in CMS: query SELECT SI_NAME, SI_SERVER_NAME, '
  '^server query on its InfoStore: '
  '^  InfoStore of demo\.SampleServer2?: handed out$'
  '^stand-in CMS: logon granted session #1$'
  '^service manager: demo logged on '
  '^failover proxy, call 1: '
  '^demo: demo\.SampleServer2? \(PID [0-9]+\) killed '
  '^failover proxy, call 2 \(marked\): '
)
missing=0
# HOST stands for the address the road runs on, FAMILY for its IP stack.
if [[ ${ZEP_DEMO_HOST:-} == ::1 ]]; then
  host='\[?::1\]?' family=IPv6
else
  host='127\.0\.0\.1' family=IPv4
fi
for pattern in "${expected[@]}"; do
  pattern=${pattern//HOST/$host}
  pattern=${pattern//FAMILY/$family}
  if ! grep -Eq -- "$pattern" <<<"$output"; then
    echo "smoke: no line matches $pattern" >&2
    missing=1
  fi
done
previous=0
for pattern in "${in_order[@]}"; do
  pattern=${pattern//HOST/$host}
  at=$(grep -En -m 1 -- "$pattern" <<<"$output" | cut -d: -f1)
  if [[ -z $at ]] || ((at <= previous)); then
    echo "smoke: the line matching $pattern is not after the one before it in the road" >&2
    missing=1
  fi
  previous=${at:-$previous}
done
# No user URI or session id is ever printed.
if grep -Eq -- 'SI_SESSIONID|yorv:iiop' <<<"$output"; then
  echo "smoke: a line shows a user URI or session id" >&2
  missing=1
fi
exit "$missing"
