#!/usr/bin/env bash
# The reachability probe and the address proposal, run by quillmark-cli inside network
# namespaces this script creates: nothing reaches the machine's real interfaces.
#
#   PC namespace (this shell after unshare)      peer namespace
#   qa0 192.168.1.20/24  <------- veth ------->   qb0 .21 .22 (kernel answers)
#                                                  .30 (echo_responder.py, kernel silent)
# Exits 77 (skipped) when namespaces or veth pairs cannot be made here.
set -uo pipefail
cli=$1
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../../support/netns.sh"
enter_netns skip "$@"
work=$(mktemp -d)
peer_pid=
responder_pid=
cleanup() {
  [ -n "$responder_pid" ] && kill "$responder_pid" 2>/dev/null
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ip link set lo up
# No interface but loopback yet: there is nothing to propose an address in.
"$cli" same-to-pc >"$work/out" 2>"$work/err"; rc=$?
check "same-to-pc without an interface says so" \
  "$([ $rc = 1 ] && grep -q 'No running network interface' "$work/err"; echo $?)"

new_namespace; peer_pid=$made
peer() { nsenter --net=/proc/$peer_pid/ns/net "$@"; }
if ! ip link add qa0 type veth peer name qb0 2>/dev/null; then
  echo "SKIP: cannot create a veth pair"; exit 77
fi
ip link set qb0 netns /proc/$peer_pid/ns/net
ip addr add 192.168.1.20/24 dev qa0
ip link set qa0 up
peer ip link set lo up
for a in 21 22 30; do peer ip addr add 192.168.1.$a/24 dev qb0; done
peer ip link set qb0 up
for _ in $(seq 100); do
  ip -br link show qa0 | grep -q ' UP ' && break
  sleep 0.05
done

# The PC's own address answers.
"$cli" ping 192.168.1.20 >"$work/out" 2>"$work/err"; rc=$?
check "the PC's own address answers" \
  "$([ $rc = 0 ] && grep -q '^Replay from 192.168.1.20: bytes=32 time' "$work/out" \
     && grep -q 'Received = 1, Lost = 0 (0% loss),' "$work/out"; echo $?)"

# A host on the segment answers.
"$cli" ping 192.168.1.21 >"$work/out" 2>&1; rc=$?
check "a host on the segment answers" "$([ $rc = 0 ]; echo $?)"

# A silent address times out after about the time-out, with exactly these lines.
start=$(date +%s%N)
"$cli" ping 192.168.1.23 --timeout 400 >"$work/out" 2>"$work/err"; rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
printf 'Pinging 192.168.1.23 with 32 bytes of data:\n\nRequest time out.\n\nPing statistics for 192.168.1.23:\n\tPackets: Sent = 1, Received = 0, Lost = 1 (100%% loss),\n\n' >"$work/expected"
check "a silent address times out with the console lines" \
  "$([ $rc = 1 ] && cmp -s "$work/out" "$work/expected" && [ $elapsed -ge 380 ] && [ $elapsed -lt 3000 ]; echo $?)"
[ $fail = 0 ] || { diff "$work/expected" "$work/out"; cat "$work/err"; }

# A host name or a short address is refused before any lookup or probe.
"$cli" ping no-such-host.invalid --timeout 200 >"$work/out" 2>"$work/err"; rc=$?
check "a host name is refused without a lookup" \
  "$([ $rc = 2 ] && [ ! -s "$work/out" ] && grep -q "^ping: ADDR 'no-such-host.invalid' is not an IPv4 address" "$work/err"; echo $?)"
"$cli" ping 192.168.3 --timeout 200 >"$work/out" 2>"$work/err"; rc=$?
check "ping 192.168.3 is refused, not read as 192.168.0.3" \
  "$([ $rc = 2 ] && [ ! -s "$work/out" ] && grep -q "^ping: ADDR '192.168.3' is not an IPv4 address" "$work/err"; echo $?)"

# SameToPC: .21 and .22 answer, .23 is free.
"$cli" same-to-pc >"$work/out" 2>"$work/err"; rc=$?
check "same-to-pc proposes 192.168.1.23 / 255.255.255.0 / 192.168.1.1" \
  "$([ $rc = 0 ] && tail -3 "$work/out" | tr '\n' ' ' | grep -q '^IP Address: 192.168.1.23 Subnet Mask: 255.255.255.0 Gateway: 192.168.1.1 $'; echo $?)"
[ $fail = 0 ] || cat "$work/out" "$work/err"

# From here the peer's kernel stays silent; echo_responder.py answers for 192.168.1.30.
peer sysctl -qw net.ipv4.icmp_echo_ignore_all=1
respond() { # mode
  [ -n "$responder_pid" ] && kill "$responder_pid" 2>/dev/null && wait "$responder_pid" 2>/dev/null
  rm -f "$work/ready"
  nsenter --net=/proc/$peer_pid/ns/net /usr/bin/python3 "$here/echo_responder.py" \
    192.168.1.30 "$1" "$work/ready" & responder_pid=$!
  wait_ready "$work/ready" '' 5
}

respond wrong
"$cli" ping 192.168.1.30 --timeout 600 >"$work/out" 2>&1; rc=$?
check "a reply with another identifier does not count" \
  "$([ $rc = 1 ] && grep -q '^Request time out.$' "$work/out"; echo $?)"

respond wrong-then-right
start=$(date +%s%N)
"$cli" ping 192.168.1.30 --timeout 2000 >"$work/out" 2>&1; rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
check "after a reply with another identifier the probe keeps waiting for its own" \
  "$([ $rc = 0 ] && [ $elapsed -ge 280 ] && grep -q '^Replay from 192.168.1.30: bytes=32 time=' "$work/out"; echo $?)"

respond exceeded
"$cli" ping 192.168.1.30 --timeout 1000 >"$work/out" 2>&1; rc=$?
check "a time-exceeded message quoting the request counts as an answer" "$([ $rc = 0 ]; echo $?)"
kill "$responder_pid" 2>/dev/null; wait "$responder_pid" 2>/dev/null; responder_pid=
peer sysctl -qw net.ipv4.icmp_echo_ignore_all=0

# Without the right to open a raw socket: the kernel's ICMP datagram socket takes over, and
# its replies carry the identifier the kernel chose.
noraw() { setpriv --bounding-set=-net_raw -- "$@"; }
sysctl -qw net.ipv4.ping_group_range="1 0"
noraw "$cli" ping 192.168.1.21 >"$work/out" 2>&1; rc=$?
check "without raw sockets or datagram sockets the probe reports it cannot run" \
  "$([ $rc = 1 ] && grep -q '^Create socket error$' "$work/out"; echo $?)"
noraw "$cli" same-to-pc >"$work/out" 2>"$work/err"; rc=$?
check "same-to-pc does not propose an address it could not probe" \
  "$([ $rc = 1 ] && grep -q 'probe could not run' "$work/err"; echo $?)"
sysctl -qw net.ipv4.ping_group_range="0 2147483647"
noraw "$cli" ping 192.168.1.21 >"$work/out" 2>&1; rc=$?
check "the datagram socket probe answers" \
  "$([ $rc = 0 ] && grep -q '^Replay from 192.168.1.21: bytes=32 time' "$work/out"; echo $?)"
noraw "$cli" ping 192.168.1.23 --timeout 300 >"$work/out" 2>&1; rc=$?
check "the datagram socket probe times out on a silent address" "$([ $rc = 1 ]; echo $?)"
noraw "$cli" same-to-pc >"$work/out" 2>&1; rc=$?
check "same-to-pc over the datagram socket" \
  "$([ $rc = 0 ] && grep -q '^IP Address: 192.168.1.23$' "$work/out"; echo $?)"

exit $fail
