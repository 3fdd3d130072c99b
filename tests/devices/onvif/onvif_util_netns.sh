#!/usr/bin/env bash
# devicesim's ONVIF face driven by Debian's onvif-util (package onvif-tools), a client nobody here
# wrote, in network namespaces this script creates (nothing reaches the machine's real
# interfaces). onvif-util finds a camera by a WS-Discovery probe to the multicast group (with
# multicast loop-back off, so the cameras sit in a namespace of their own, over a veth pair) and
# then speaks to the XAddr it announced:
#   here     10.3.0.1/24 on veth "cams", multicast routed there; onvif-util runs here
#   cameras  10.3.0.2/24 on veth "lan", 10.3.0.8/29 local: devicesim, three devices 10.3.0.10 to
#            10.3.0.12 speaking ONVIF on port 80, discovery on 0.0.0.0:3702 in group 239.255.255.250
# Where onvif-util and the standard part ways, the standard decides: onvif-util 1.4.4 sends one
# UsernameToken nonce for every message of a second (the same nonce, Created and digest: a
# replay, to the device), which WS-Security asks a device to refuse. The devices the commands run
# on take reused nonces (allowNonceReuse); 10.3.0.12 keeps the standard's rule and refuses them.
# A namespace that cannot be made, or onvif-util missing, is a failure, not a skip.
set -uo pipefail
devicesim=$1
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../../support/netns.sh"
enter_netns fail "$@"
command -v onvif-util >/dev/null || { echo "FAIL: onvif-util is missing (Debian package onvif-tools; scripts/setup.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
cameras_pid=
sim_pid=
cleanup() {
  for p in $sim_pid $cameras_pid; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  [ -n "${KEEP_WORK:-}" ] && cp -r "$work" /tmp/onvif-util-work; rm -rf "$work"
}
trap cleanup EXIT
die() { echo "FAIL: $*" >&2; exit 1; }

cameras_namespace 10.3.0.1 10.3.0.2 10.3.0.8/29 || die "cannot set up the namespaces"

password=Pw-0nvif
QUILLMARK_SIM_PASSWORD=$password nsenter --net="$cameras" "$devicesim" --count 3 --base 10.3.0.10 \
  --onvif --discovery 0.0.0.0:3702 --discovery-join 10.3.0.2 --search 0.0.0.0:34569 --reboot-ms 500 \
  --set '0:{"onvif": {"allowNonceReuse": true}}' --set '1:{"onvif": {"allowNonceReuse": true}}' \
  --kdf-ops 1 --kdf-memory-kib 8 --log "$work/sim.log" >"$work/sim.out" 2>&1 & sim_pid=$!
wait_ready "$work/sim.out" 'ready' || { cat "$work/sim.out" >&2; die "devicesim did not start"; }

# One onvif-util session: the commands on its standard input, its output in $work/$1.
session() {
  local name=$1 user=$2 pass=$3 host=$4
  shift 4
  printf '%s\n' "$@" quit | timeout 60 onvif-util -u "$user" -p "$pass" "$host" >"$work/$name" 2>&1
}
show() { echo "--- $1"; cat "$work/$1"; }

session read admin "$password" 10.3.0.10 "get network"
check "onvif-util finds the camera by discovery and logs in" \
  "$(grep -q 'successfully connected' "$work/read"; echo $?)"
check "get network shows the address, the gateway, the first DNS server and no DHCP" \
  "$(grep -q 'IP Address: 10.3.0.10$' "$work/read" && grep -q 'Gateway: *10.3.0.1$' "$work/read" \
     && grep -q 'DNS: *10.3.0.1$' "$work/read" && grep -q 'DHCP: *NO$' "$work/read"; echo $?)"
[ $fail = 0 ] || show read

session dns admin "$password" 10.3.0.10 "set dns 9.9.9.9" "get network"
check "set dns: the device takes it and get network reads it back" \
  "$(grep -q 'ONVIF SetDNS: 1 servers' "$work/sim.log" && grep -q 'DNS: *9.9.9.9$' "$work/dns"; echo $?)"
[ $fail = 0 ] || show dns

session move admin "$password" 10.3.0.11 "set ip_address 10.3.0.13"
check "set ip_address moves the device: it is found at its new address" \
  "$(grep -q 'moved from 10.3.0.11:34567 to 10.3.0.13:34567' "$work/sim.log"; echo $?)"
session moved admin "$password" 10.3.0.13 "get network"
check "a new session reaches it there" \
  "$(grep -q 'successfully connected' "$work/moved" && grep -q 'IP Address: 10.3.0.13$' "$work/moved"; echo $?)"
[ $fail = 0 ] || { show move; show moved; }

session reboot admin "$password" 10.3.0.13 "reboot" "yes"
check "reboot restarts the device" \
  "$(wait_ready "$work/sim.log" 'restarting (ONVIF SystemReboot)' 5; echo $?)"
[ $fail = 0 ] || show reboot

session wrong admin not-the-password 10.3.0.10 "get network"
check "a wrong password is refused: no network settings" \
  "$(! grep -q '8.8.8.8\|9.9.9.9' "$work/wrong" && grep -q 'refused: wrong password\|HTTP Digest refused' "$work/sim.log"; echo $?)"
[ $fail = 0 ] || { show wrong; tail -20 "$work/sim.log"; }

session strict admin "$password" 10.3.0.12 "get network"
check "a device keeping the standard's rule refuses onvif-util's reused nonce" \
  "$(grep -q '10.3.0.12 ONVIF [A-Za-z]* user=admin refused: nonce used before' "$work/sim.log"; echo $?)"
[ $fail = 0 ] || { show strict; grep 10.3.0.12 "$work/sim.log" | tail -20; }

exit $fail
