#!/usr/bin/env bash
# Rogue hosts against the trust layer, in a network namespace this script creates (nothing reaches
# the machine's real interfaces). On the namespace's loopback:
#   127.60.1.10  the real device (devicesim, MAC 00:12:34:56:00:00), its search socket 127.60.0.1
#   127.60.0.4   a rogue host (rogue_challenger.py) that answers every write without log-in
#   127.60.1.20  a pinned device (MAC 00:12:34:56:00:0a), then rogues in its place
# The write without log-in: a rogue's challenge is not taken from elsewhere nor at a cost below the
# floor, a fake "written" is not believed, and a pinned device is written inside its TLS session,
# so no proof at all leaves the PC for it. The log-in: a device with another MAC at a pinned
# device's address, or the pinned MAC in another spelling with another key, is refused before it
# sees a proof; so is every session while the known-devices file cannot be read.
# A namespace that cannot be made is a failure, not a skip.
set -uo pipefail
cli=$(realpath "$1")
devicesim=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../../support/netns.sh"
enter_netns fail "$@"
scratch_folder
chmod 755 "$work"
cd "$work" || exit 1
ip link set lo up || die "cannot bring up the namespace's loopback"
sysctl -qw net.ipv4.icmp_echo_ignore_all=1   # planned addresses are free unless a host answers

printf 'Real-pw-7\n' >password
export QUILLMARK_CONFIG="$work/Config.ini"
export QUILLMARK_PASSWORD=Real-pw-7
: >Config.ini

# start_sim NAME ADDRESS ARGS...: one simulated device at ADDRESS, its search socket $search
search=127.60.0.1:34569
start_sim() {
  local name=$1 address=$2; shift 2
  : >"$name.log"
  "$devicesim" --count 1 --base "$address" --search "$search" --search-rate 0 --search-spread-ms 0 \
    --password-file password --log "$work/$name.log" "$@" >"$name.out" 2>&1 &
  eval "${name}_pid=$!"; pids="$pids $!"
  for _ in $(seq 300); do grep -q '^devicesim ready' "$name.out" && return 0; sleep 0.05; done
  cat "$name.out" >&2; die "$name did not start"
}
stop() { local pid; eval "pid=\${${1}_pid}"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
# start_rogue ANSWER_FROM OPS MEMORY_KIB: the rogue listens on 127.60.0.4:34569
start_rogue() {
  rm -f rogue.ready; : >rogue.log
  /usr/bin/python3 "$here/rogue_challenger.py" 127.60.0.4 34569 "$1" "$2" "$3" password "$work/rogue.log" \
    "$work/rogue.ready" & rogue_pid=$!; pids="$pids $!"
  for _ in $(seq 100); do [ -e rogue.ready ] && return 0; sleep 0.05; done
  die "the rogue did not start"
}
mac=00:12:34:56:00:00
targets=(--target 127.60.0.1:34569,127.60.0.4:34569 --wait 1000)
apply() { # a plan that moves the real device to $1; output in out, err
  printf 'MAC,IP,Mask,Gateway\n%s,%s,255.255.0.0,127.60.0.254\n' "$mac" "$1" >plan.csv
  "$cli" apply-plan plan.csv "${targets[@]}" --verify-time 3000 >out 2>err
}
written_and_back() { grep -q $'\twritten\tanswers$' out; }
fresh_pins() { export QUILLMARK_KNOWNDEVICESFILE="$work/known-$1"; }

# ---- 1. The write without log-in, the device not pinned. It answers late (300 ms), the rogue at once.
fresh_pins write
start_sim real 127.60.1.10 --set '0:{"faults":{"slowMs":300}}'
start_rogue 127.60.0.4 1 8
apply 127.60.2.1; rc=$?
check "a rogue elsewhere answering first, at the lowest cost: its challenge is not taken; the device is written" \
  "$([ $rc = 0 ] && written_and_back && grep -q "^challenge for $mac" rogue.log \
     && ! grep -q 'proof for my challenge' rogue.log; echo $?)"
[ $fail = 0 ] || cat out err rogue.log
stop rogue

start_rogue 127.60.2.1 1 8   # answers from the device's own (new) address
apply 127.60.2.2; rc=$?
check "a rogue at the device's address asking for less than the protocol's floor: passed over; no proof for it" \
  "$([ $rc = 0 ] && written_and_back && ! grep -q 'proof for my challenge' rogue.log; echo $?)"
[ $fail = 0 ] || cat out err rogue.log
stop rogue

start_rogue 127.60.2.2 2 19456   # the device's address, a full cost: indistinguishable until the answer
apply 127.60.2.3; rc=$?
check "a fake 'written' from the device's address: not believed, the row is not written" \
  "$([ $rc != 0 ] && ! grep -q $'\twritten\t' out && grep -q 'refused (-11332)' out; echo $?)"
[ $fail = 0 ] || cat out err rogue.log
stop rogue

# ---- 2. The same device once pinned: written inside its TLS session; no challenge, no proof over UDP.
start_rogue 127.60.2.2 2 19456
"$cli" login 127.60.2.2 34567 admin >login.out 2>&1 || { cat login.out; die "cannot log in to the real device"; }
apply 127.60.2.4; rc=$?
check "a pinned device is written in its session: the rogue sees no challenge and no proof" \
  "$([ $rc = 0 ] && written_and_back && [ ! -s rogue.log ] \
     && grep -q 'CONFIG_SET command=20 size=400 -> 1' real.log; echo $?)"
[ $fail = 0 ] || cat out err rogue.log
stop rogue
stop real

# ---- 3. Log-in by address to where a pinned device was: another MAC, or the pinned MAC spelt otherwise.
fresh_pins login
pinned_mac=00:12:34:56:00:0a
start_sim pinned 127.60.1.20 --set "0:{\"mac\":\"$pinned_mac\"}"
"$cli" login 127.60.1.20 34567 admin >login.out 2>&1 || { cat login.out; die "cannot log in to the pinned device"; }
pins=$(cat "$QUILLMARK_KNOWNDEVICESFILE")
pinned_key=$(awk -v m="$pinned_mac" '$1 == m { print $2 }' "$QUILLMARK_KNOWNDEVICESFILE")
stop pinned
refused_unseen() { # name: the log-in was refused, the rogue saw no proof, nothing was pinned
  [ "$rc" != 0 ] && ! grep -q 'LOGIN user=' "$1.log" && [ "$(cat "$QUILLMARK_KNOWNDEVICESFILE")" = "$pins" ]
}
start_sim swapped 127.60.1.20 --set '0:{"mac":"02:00:00:00:00:66"}'
"$cli" login 127.60.1.20 34567 admin >login.out 2>&1; rc=$?
check "another MAC at the pinned device's address: refused naming both, before any proof" \
  "$(refused_unseen swapped && grep -q "The device at 127.60.1.20:34567 is 02:00:00:00:00:66 (key SHA256:" login.out \
     && grep -q "not $pinned_mac, the device expected there" login.out; echo $?)"
[ $fail = 0 ] || cat login.out "$QUILLMARK_KNOWNDEVICESFILE"
stop swapped
for spelling in 00:12:34:56:00:0A 00-12-34-56-00-0A 0012.3456.000a 00123456000A; do
  start_sim spelt 127.60.1.20 --set "0:{\"mac\":\"$spelling\"}"
  "$cli" login 127.60.1.20 34567 admin >login.out 2>&1; rc=$?
  check "the pinned MAC written $spelling with another key: refused as a changed key, before any proof" \
    "$(refused_unseen spelt && grep -q "Device $pinned_mac at 127.60.1.20:34567 shows a key" login.out \
       && grep -qF "($pinned_key)" login.out; echo $?)"
  [ $fail = 0 ] || cat login.out "$QUILLMARK_KNOWNDEVICESFILE"
  stop spelt
done
start_sim pinned 127.60.1.20 --set "0:{\"mac\":\"$pinned_mac\"}"
search=127.60.0.2:34569 start_sim spelt 127.60.1.21 --set '0:{"mac":"00-12-34-56-00-0A"}'
"$cli" search --target 127.60.0.1:34569,127.60.0.2:34569 --wait 1000 >search.out 2>search.err
check "a search hears the pinned MAC spelt otherwise elsewhere: both marked, the other also not where pinned" \
  "$([ "$(grep -c 'MAC conflict' search.err)" = 2 ] && grep 'at 127.60.1.21' search.err | grep -q 'Not where pinned'; echo $?)"
[ $fail = 0 ] || cat search.out search.err
stop spelt

# ---- 4. A known-devices file that cannot be read: no session, and no write, until it can.
cp "$QUILLMARK_KNOWNDEVICESFILE" pins.good
unreadable=(folder oversized fifo no-permission)
for kind in "${unreadable[@]}"; do
  file="$work/known-$kind"
  as=()
  case $kind in
    folder) mkdir "$file" ;;
    oversized) { cat pins.good; head -c 5000000 /dev/zero | tr '\0' '#'; } >"$file" ;;
    fifo) mkfifo "$file" ;;
    no-permission) cp pins.good "$file"; chmod 600 "$file"; as=(setpriv --reuid=nobody --regid=nogroup --clear-groups) ;;
  esac
  export QUILLMARK_KNOWNDEVICESFILE=$file
  : >pinned.log
  "${as[@]}" "$cli" login 127.60.1.20 34567 admin >login.out 2>&1; rc=$?
  check "known-devices file unreadable ($kind): the log-in is refused and says why; the device sees no proof" \
    "$([ $rc != 0 ] && grep -q 'The file of known device keys cannot be read:' login.out \
       && ! grep -q 'LOGIN user=' pinned.log; echo $?)"
  [ $fail = 0 ] || cat login.out
done
export QUILLMARK_KNOWNDEVICESFILE="$work/known-folder"
mac=$pinned_mac
apply 127.60.2.20; rc=$?
check "known-devices file unreadable: the write is refused too, nothing is sent to the device" \
  "$([ $rc != 0 ] && grep -q 'refused (-11331)' out && ! grep -q 'NOLOGIN\|LOGIN user=' pinned.log; echo $?)"
[ $fail = 0 ] || cat out err

exit $fail
