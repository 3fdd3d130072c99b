#!/usr/bin/env bash
# quillmark-cli search --onvif against wsdresponder and devicesim in a network namespace this
# script creates, reached over a veth pair; the Probe goes to the WS-Discovery multicast group
# (nothing reaches the machine's real interfaces):
#   here     10.2.0.1/24 on veth "cams", multicast routed there
#   cameras  10.2.0.2/24 on veth "lan", 10.2.0.8/29 local: wsdresponder on 0.0.0.0:3702 in group
#            239.255.255.250 (onvif_devices.json, two devices an answer, noise before them);
#            devicesim, four devices 10.2.0.10 ... 10.2.0.13 answering the broadcast search
# A namespace that cannot be made is a failure, not a skip.
set -uo pipefail
cli=$1
devicesim=$2
responder=$3
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../../support/netns.sh"
enter_netns fail "$@"
work=$(mktemp -d)
cameras_pid=
sim_pid=
responder_pid=
cleanup() {
  for p in $responder_pid $sim_pid $cameras_pid; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "FAIL: $*" >&2; exit 1; }

cameras_namespace 10.2.0.1 10.2.0.2 10.2.0.8/29 || die "cannot set up the namespaces"

nsenter --net="$cameras" "$responder" --listen 0.0.0.0:3702 --join 239.255.255.250@10.2.0.2 \
  --devices "$here/onvif_devices.json" --per-answer 2 --noise --log "$work/responder.log" \
  >"$work/responder.out" 2>&1 & responder_pid=$!
nsenter --net="$cameras" "$devicesim" --count 4 --base 10.2.0.10 --search 0.0.0.0:34569 --search-rate 0 \
  --log "$work/sim.log" >"$work/sim.out" 2>&1 & sim_pid=$!
for f in responder sim; do
  wait_ready "$work/$f.out" 'ready' || { cat "$work/$f.out" >&2; die "$f did not start"; }
done

# Nothing configured: the search goes to this namespace's broadcast, the probe to the group.
export QUILLMARK_CONFIG="$work/Config.ini"
printf '[Device]\nSearchDestinations=\n' >"$QUILLMARK_CONFIG"
lines() { wc -l <"$work/out" | tr -d ' '; }
line_of() { grep "^[0-9]*	$1	" "$work/out"; }

"$cli" search --onvif --wait 1500 >"$work/out" 2>"$work/err"; rc=$?
check "four searched and three ONVIF-only devices, one row each" \
  "$([ $rc = 0 ] && [ "$(lines)" = 7 ] && awk -F'\t' 'NF != 10 { bad = 1 } END { exit bad }' "$work/out"; echo $?)"
check "a device answering both is one row of both types, with its ONVIF web address" \
  "$(line_of 10.2.0.10 | grep -qP '\t34567\t00:12:34:56:00:00\t.*\tNative, ONVIF\thttp://10.2.0.10/onvif/device_service\tGate / SIM-IPC2130 / yard$'; echo $?)"
check "searched devices without ONVIF say Native" \
  "$(for a in 11 12 13; do line_of 10.2.0.$a | grep -qP '\tNative\t\t$' || exit 1; done; echo $?)"
check "ONVIF-only rows after the others, by address: the first IPv4 XAddr, decoded and escaped scopes" \
  "$(sed -n 5,7p "$work/out" | cut -f2- >"$work/onvif" &&
     printf '%s\n' \
       '10.2.0.2						ONVIF		NoAddress' \
       '10.2.0.20						ONVIF	http://10.2.0.20:8080/onvif/device_service	Front Door\t№2 / IPC/5200 / country/中国' \
       '10.2.0.21						ONVIF	http://10.2.0.21/onvif/device_service	Lobby' >"$work/expected" &&
     diff "$work/expected" "$work/onvif" >&2; echo $?)"
check "the answer to another probe and the datagram that is not XML are dropped; the probe asked for video transmitters" \
  "$(! grep -qE 'Foreign|10\.99\.|NotAVideo' "$work/out"; echo $?)"
check "one probe reached the responder, from here" \
  "$([ "$(grep -c '^probe uuid:[0-9a-f-]* from 10.2.0.1:' "$work/responder.log")" = 1 ]; echo $?)"
[ $fail = 0 ] || { cat "$work/out" "$work/err" "$work/responder.log"; }

"$cli" search --wait 800 >"$work/out" 2>"$work/err"; rc=$?
check "without --onvif: no probe, the search's seven fields as before" \
  "$([ $rc = 0 ] && [ "$(lines)" = 4 ] && awk -F'\t' 'NF != 7 { bad = 1 } END { exit bad }' "$work/out" \
     && [ "$(wc -l <"$work/responder.log")" = 1 ]; echo $?)"

QUILLMARK_ONVIFDESTINATION=off "$cli" search --onvif --wait 800 >"$work/out" 2>"$work/err"; rc=$?
check "Device/OnvifDestination off: no probe, every row Native" \
  "$([ $rc = 0 ] && [ "$(lines)" = 4 ] && [ "$(grep -c '	Native		$' "$work/out")" = 4 ] \
     && [ "$(wc -l <"$work/responder.log")" = 1 ]; echo $?)"
[ $fail = 0 ] || { cat "$work/out" "$work/err" "$work/responder.log"; }

exit $fail
