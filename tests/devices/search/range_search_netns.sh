#!/usr/bin/env bash
# quillmark-cli search --range finds devices behind a router that the broadcast search does not
# reach, at the range rate counted where the datagrams arrive. Three network namespaces this
# script creates (nothing reaches the machine's real interfaces):
#   here     10.1.1.2/24 on veth "hostside", default route through the router
#   router   10.1.1.1/24 and 10.9.0.1/30, forwarding 10.1.3.0/24 and 10.1.4.0/24 to "devices"
#   devices  10.9.0.2/30 on veth "dn", 10.1.3.0/24 local; devicesim answers on 0.0.0.0:34569
#            for 16 devices 10.1.3.10 ... 10.1.3.25
# A broadcast from here (10.1.1.255) stops at the router; the range datagrams are routed.
# A namespace that cannot be made is a failure, not a skip.
set -uo pipefail
cli=$1
devicesim=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../../support/netns.sh"
enter_netns fail "$@"
work=$(mktemp -d)
router_pid=
devices_pid=
sim_pid=
counter_pid=
cleanup() {
  for p in $counter_pid $sim_pid $devices_pid $router_pid; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "FAIL: $*" >&2; exit 1; }

new_namespace || die "cannot make the router's namespace"; router_pid=$made
new_namespace || die "cannot make the devices' namespace"; devices_pid=$made
in_router() { nsenter --net="/proc/$router_pid/ns/net" "$@"; }
in_devices() { nsenter --net="/proc/$devices_pid/ns/net" "$@"; }

{
  ip link set lo up &&
  ip link add hostside type veth peer name rup netns "$router_pid" &&
  ip addr add 10.1.1.2/24 dev hostside && ip link set hostside up &&
  ip route add default via 10.1.1.1 &&
  in_router ip link set lo up &&
  in_router ip link add rdn type veth peer name dn netns "$devices_pid" &&
  in_router ip addr add 10.1.1.1/24 dev rup && in_router ip link set rup up &&
  in_router ip addr add 10.9.0.1/30 dev rdn && in_router ip link set rdn up &&
  in_router ip route add 10.1.3.0/24 via 10.9.0.2 &&
  in_router ip route add 10.1.4.0/24 via 10.9.0.2 &&
  in_router sysctl -qw net.ipv4.ip_forward=1 &&
  in_devices ip link set lo up &&
  in_devices ip addr add 10.9.0.2/30 dev dn && in_devices ip link set dn up &&
  in_devices ip route add local 10.1.3.0/24 dev lo &&
  in_devices ip route add default via 10.9.0.1
} || die "cannot set up the routed namespaces"

nsenter --net="/proc/$devices_pid/ns/net" "$devicesim" --count 16 --base 10.1.3.10 --search 0.0.0.0:34569 --search-rate 0 \
  --search-spread-ms 0 --log "$work/sim.log" >"$work/sim.out" 2>&1 & sim_pid=$!
wait_ready "$work/sim.out" '^devicesim ready' || { cat "$work/sim.out" >&2; die "devicesim did not start"; }

start_counter() {
  if [ -n "$counter_pid" ]; then kill "$counter_pid" 2>/dev/null; wait "$counter_pid" 2>/dev/null; fi
  rm -f "$work/ready" "$work/count"
  nsenter --net="/proc/$devices_pid/ns/net" /usr/bin/python3 "$here/datagram_counter.py" dn 34569 "$work/ready" "$work/count" & counter_pid=$!
  wait_ready "$work/ready" || die "the datagram counter did not start"
}
stop_counter() {
  kill "$counter_pid" 2>/dev/null; wait "$counter_pid" 2>/dev/null; counter_pid=
  wait_ready "$work/count" . 5
}
counted() { awk -v k="$1" '$1 == k { print $2 }' "$work/count"; }

# The configuration names no destination: the search goes to this namespace's broadcasts.
export QUILLMARK_CONFIG="$work/Config.ini"
printf '[Device]\nSearchDestinations=\n' >"$QUILLMARK_CONFIG"
all_sixteen() {
  for i in $(seq 0 15); do
    [ "$(grep -c "	10.1.3.$((10 + i))	34567	$(printf '00:12:34:56:00:%02x' "$i")	" "$work/out")" = 1 ] || return 1
  done
}
lines() { wc -l <"$work/out" | tr -d ' '; }

start_counter
"$cli" search --wait 1000 >"$work/out" 2>"$work/err"; rc=$?
stop_counter
check "the broadcast search alone finds none of the routed devices, and sends them nothing" \
  "$([ $rc = 1 ] && [ "$(lines)" = 0 ] && [ "$(counted count)" = 0 ]; echo $?)"
[ $fail = 0 ] || { cat "$work/out" "$work/err" "$work/count"; }

# 254 addresses of the /24 and one single address at 200 a second: about 1.3 s of sending.
start_counter
QUILLMARK_SEARCHRANGERATE=200 "$cli" search --wait 1000 --range 10.1.3.0/24,10.1.3.17,10.1.4.1 \
  >"$work/out" 2>"$work/err"; rc=$?
stop_counter
check "the range search lists the sixteen routed devices once each" \
  "$([ $rc = 0 ] && [ "$(lines)" = 16 ] && all_sixteen; echo $?)"
[ $fail = 0 ] || { cat "$work/out" "$work/err"; }
check "each range address got one datagram (254 + 10.1.4.1; 10.1.3.17 not twice)" \
  "$([ "$(counted count)" = 255 ]; echo $?)"
check "at most 200 + 1 arrived in any second, spread over more than 1.2 s" \
  "$([ "$(counted max_per_second)" -le 201 ] && [ "$(counted span_ms)" -ge 1200 ]; echo $?)"
[ $fail = 0 ] || cat "$work/count"

# The setting, cut to 1000 a second: 255 datagrams take at least a quarter of a second.
printf '[Device]\nSearchDestinations=\nSearchRanges=10.1.3.1-10.1.3.255\nSearchRangeRate=50000\n' >"$QUILLMARK_CONFIG"
start_counter
"$cli" search --wait 1000 >"$work/out" 2>"$work/err"; rc=$?
stop_counter
check "the range of Device/SearchRanges, at no more than 1000 a second" \
  "$([ $rc = 0 ] && [ "$(lines)" = 16 ] && all_sixteen && [ "$(counted count)" = 255 ] \
     && [ "$(counted max_per_second)" -le 1001 ] && [ "$(counted span_ms)" -ge 250 ]; echo $?)"
[ $fail = 0 ] || { cat "$work/out" "$work/err" "$work/count"; }

printf '[Device]\nSearchRanges=10.1.3.1-10.1.2.255\n' >"$QUILLMARK_CONFIG"
"$cli" search --wait 100 >"$work/out" 2>"$work/err"; rc=$?
check "a malformed Device/SearchRanges is refused, naming the setting" \
  "$([ $rc = 1 ] && grep -q "Device/SearchRanges in $QUILLMARK_CONFIG: '10.1.3.1-10.1.2.255'" "$work/err"; echo $?)"
[ $fail = 0 ] || cat "$work/err"

exit $fail
