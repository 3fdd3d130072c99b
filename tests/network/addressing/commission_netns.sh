#!/usr/bin/env bash
# Address plans against the device simulator, inside a network namespace this script creates:
# quillmark-cli plan and apply-plan, the probe of planned addresses and the plan files.
#
#   loopback 127.31.0.0/16 only; the kernel's echo replies are off, so a planned address answers
#   the probe only where echo_responder.py plays a host already using it.
# Exits 77 (skipped) when a namespace cannot be made here.
set -uo pipefail
cli=$(realpath "$1")
sim=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../../support/netns.sh"
enter_netns skip "$@"
work=$(mktemp -d)
sim_pid=
responder_pid=
cleanup() {
  [ -n "$responder_pid" ] && kill "$responder_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
ip link set lo up
sysctl -qw net.ipv4.icmp_echo_ignore_all=1
export QUILLMARK_PASSWORD=

# A fleet of four at 127.31.1.10-13 (MACs 00:12:34:56:00:00-03); extra devicesim arguments follow.
start_sim() {
  stop_sim
  : >"$work/sim.log"
  "$sim" --count 4 --base 127.31.1.10 --search 127.31.0.1:0 --log "$work/sim.log" "$@" >"$work/ready" 2>&1 &
  sim_pid=$!
  # The whole line (its port) and the devices' keys, so a loaded machine's slow start is no
  # missing device.
  wait_ready "$work/ready" 'devicesim ready: search 127.31.0.1:[0-9][0-9]*,' 60 &&
    wait_ready "$work/ready" 'devicesim keys ready' 60 || { cat "$work/ready" >&2; echo "FAIL: devicesim did not start" >&2; exit 1; }
  port=$(sed -n 's/.*search 127.31.0.1:\([0-9]*\),.*/\1/p' "$work/ready" | head -n 1)
  search=(--target "127.31.0.1:$port" --wait 600)
}
stop_sim() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  sim_pid=
}
respond() { # address: a host that answers the probe there
  rm -f "$work/responder-ready"
  /usr/bin/python3 "$here/echo_responder.py" "$1" right "$work/responder-ready" & responder_pid=$!
  wait_ready "$work/responder-ready" '' 5
}
writes() { grep -c 'NOLOGIN_WRITE from' "$work/sim.log"; }

# ---- plan: a planned address answered by another host is passed over ----
start_sim
respond 127.31.2.2
"$cli" plan 127.31.2.1 --mask 255.255.0.0 --gateway 127.31.0.254 "${search[@]}" >plan.csv 2>err; rc=$?
printf '%s\r\n' 'MAC,Present IP,IP,Mask,Gateway,Check' \
  '00:12:34:56:00:00,127.31.1.10,127.31.2.1,255.255.0.0,127.31.0.254,free' \
  '00:12:34:56:00:01,127.31.1.11,127.31.2.3,255.255.0.0,127.31.0.254,free' \
  '00:12:34:56:00:02,127.31.1.12,127.31.2.4,255.255.0.0,127.31.0.254,free' \
  '00:12:34:56:00:03,127.31.1.13,127.31.2.5,255.255.0.0,127.31.0.254,free' >expected
check "plan passes over 127.31.2.2, which answers, and writes nothing" \
  "$([ $rc = 0 ] && cmp -s plan.csv expected && grep -q '127.31.2.2 answers on the network: passed over' err \
     && [ "$(writes)" = 0 ]; echo $?)"
[ $fail = 0 ] || { diff expected plan.csv; cat err; }

# Addresses held by listed devices are passed over too: from .12 on, .12 and .13 are taken.
"$cli" plan 127.31.1.12 --count 2 "${search[@]}" >plan2.csv 2>err; rc=$?
check "plan passes over the addresses of listed devices" \
  "$([ $rc = 0 ] && cut -d, -f1,3 plan2.csv | tr -d '\r' | tr '\n' ' ' \
     | grep -qx 'MAC,IP 00:12:34:56:00:00,127.31.1.14 00:12:34:56:00:01,127.31.1.15 '; echo $?)"

# ---- apply-plan with the file plan wrote: every device moves and is verified ----
"$cli" apply-plan plan.csv "${search[@]}" --verify-time 5000 >out 2>err; rc=$?
check "apply-plan of plan's own output: exit 0, four devices written and answering" \
  "$([ $rc = 0 ] && [ "$(grep -c $'\twritten\tanswers$' out)" = 4 ] && grep -q 'moved from 127.31.1.11:34567 to 127.31.2.3:34567' sim.log; echo $?)"
[ $fail = 0 ] || cat out err
# The host at .2 now answers and a device holds .3: a plan onto either is refused whole.
printf 'MAC,IP,Mask,Gateway\n00:12:34:56:00:00,127.31.2.2,255.255.0.0,127.31.0.254\n00:12:34:56:00:01,127.31.2.9,255.255.0.0,127.31.0.254\n00:12:34:56:00:02,127.31.2.3,255.255.0.0,127.31.0.254\n' >taken.csv
before=$(writes)
"$cli" apply-plan taken.csv "${search[@]}" >out 2>err; rc=$?
check "an address that answers and one a device holds: refused, nothing written" \
  "$([ $rc = 1 ] && grep -q $'^line 2\t.*127.31.2.2 answers on the network: in use$' out \
     && grep -q $'^line 4\t.*127.31.2.3 is held by the device 00:12:34:56:00:01$' out \
     && grep -q 'nothing was written' err && [ "$(writes)" = "$before" ]; echo $?)"
[ $fail = 0 ] || cat out err
kill "$responder_pid"; wait "$responder_pid" 2>/dev/null; responder_pid=

# ---- the verify column: a device that saves for its next restart does not come back ----
start_sim --set '3:{"restartToApply":true}'
printf 'MAC,IP,Mask,Gateway\n00:12:34:56:00:02,127.31.3.1,255.255.0.0,127.31.0.254\n00:12:34:56:00:03,127.31.3.2,255.255.0.0,127.31.0.254\n' >restart.csv
"$cli" apply-plan restart.csv "${search[@]}" --verify-time 1500 >out 2>err; rc=$?
check "a device that did not come back at its address fails the verify (exit 1)" \
  "$([ $rc = 1 ] && grep -q $'^line 2\t00:12:34:56:00:02\t127.31.1.12 -> 127.31.3.1\twritten\tanswers$' out \
     && grep -q $'^line 3\t00:12:34:56:00:03\t127.31.1.13 -> 127.31.3.2\tsaved; takes effect after a restart\tanswers at 127.31.1.13$' out; echo $?)"
[ $fail = 0 ] || cat out err

# ---- plan files: each with its exact outcome; an invalid one writes nothing ----
# name | file content (printf format) | exit status | a line the output (stdout+stderr) holds
H='MAC,IP,Mask,Gateway'
cases=(
  "quoted|MAC,IP,Mask,Gateway,Note\n00:12:34:56:00:00,127.31.4.1,255.255.0.0,127.31.0.254,\"Yard, \"\"north\"\" gate\"\n|0|line 2\t00:12:34:56:00:00\t127.31.1.10 -> 127.31.4.1\twritten\tanswers"
  "semicolons|MAC;IP;Mask;Gateway;HTTP Port;TCP Port\n00-12-34-56-00-01;127.31.4.2;255.255.0.0;127.31.0.254;8080;34570\n|0|line 2\t00:12:34:56:00:01\t127.31.1.11 -> 127.31.4.2\twritten\tanswers"
  "bom-crlf|\xef\xbb\xbfMac Address,IP Address,Subnet Mask,Gateway\r\n00:12:34:56:00:02,127.31.4.3,255.255.0.0,127.31.0.254\r\n|0|line 2\t00:12:34:56:00:02\t127.31.1.12 -> 127.31.4.3\twritten\tanswers"
  "bad-address-line-7|$H\n00:12:34:56:00:00,127.31.5.1,255.255.0.0,127.31.0.254\n\n00:12:34:56:00:01,127.31.5.2,255.255.0.0,127.31.0.254\n00:12:34:56:00:04,127.31.5.9,255.255.0.0,127.31.0.254\n00:12:34:56:00:02,127.31.5.3,255.255.0.0,127.31.0.254\n00:12:34:56:00:03,127.31.5.300,255.255.0.0,127.31.0.254\n|1|Line 7: IP '127.31.5.300' is not an IPv4 address (four numbers 0-255)"
  "duplicate-mac|$H\n00:12:34:56:00:00,127.31.5.1,255.255.0.0,127.31.0.254\n00:12:34:56:00:00,127.31.5.2,255.255.0.0,127.31.0.254\n|1|Line 3: MAC 00:12:34:56:00:00 is already planned on line 2"
  "duplicate-target|$H\n00:12:34:56:00:00,127.31.5.1,255.255.0.0,127.31.0.254\n00:12:34:56:00:01,127.31.5.1,255.255.0.0,127.31.0.254\n|1|Line 3: IP 127.31.5.1 is already planned on line 2"
  "open-quote|$H\n\"00:12:34:56:00:00,127.31.5.1,255.255.0.0,127.31.0.254\n|1|Line 2: a quote is left open"
  "unknown-mac|$H\n00:12:34:56:00:00,127.31.6.1,255.255.0.0,127.31.0.254\n00:12:34:56:0f:0f,127.31.6.2,255.255.0.0,127.31.0.254\n|1|line 3\t00:12:34:56:0f:0f\tnot found"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name content status expect <<<"$entry"
  start_sim
  printf "$content" >"$name.csv"
  "$cli" apply-plan "$name.csv" "${search[@]}" --verify-time 5000 >out 2>&1; rc=$?
  ok=1
  [ $rc = "$status" ] && grep -qF "$(printf "$expect")" out && ok=0
  # An invalid file writes nothing and does not even search.
  if [ "$status" = 1 ] && [ "$name" != unknown-mac ]; then
    [ "$(writes)" = 0 ] && ! grep -q 'SEARCH from' sim.log || ok=1
  fi
  check "plan file $name: exit $status, '$(printf "$expect" | tr '\t' ' ')'" $ok
  [ $ok = 0 ] || { cat out; tail -5 sim.log; }
done
# The unknown MAC's file still moved the device it found.
check "the found device of unknown-mac.csv was written and verified" \
  "$(grep -q $'^line 2\t00:12:34:56:00:00\t127.31.1.10 -> 127.31.6.1\twritten\tanswers$' out; echo $?)"

exit $fail
