#!/usr/bin/env bash
# A rogue host answering the search in a real device's name, in a network namespace this script
# creates (nothing reaches the machine's real interfaces). On the namespace's loopback:
#   10.7.0.2  the real device (devicesim), MAC 00:12:34:56:00:00
#   10.7.0.3  a rogue devicesim announcing the same MAC at its own address, with its own key
#   10.7.0.4  an impostor (impostor_answerer.py) announcing the same MAC at 10.7.0.2
# quillmark-cli search lists all three answers and warns about each; once the real device is
# pinned by a log-in, the rogue is also flagged as not where the device was pinned, and a log-in
# to it is refused with the changed-key message before it sees any proof.
# A namespace that cannot be made is a failure, not a skip.
set -uo pipefail
cli=$1
devicesim=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../../support/netns.sh"
enter_netns fail "$@"
scratch_folder

{
  ip link set lo up &&
  ip addr add 10.7.0.2/32 dev lo && ip addr add 10.7.0.3/32 dev lo && ip addr add 10.7.0.4/32 dev lo
} || die "cannot set up the namespace's addresses"

mac=00:12:34:56:00:00
printf 'Real-pw-7\n' >"$work/password"
start_sim() { # name, address, extra arguments...
  local name=$1 address=$2; shift 2
  "$devicesim" --count 1 --base "$address" --search "$address:34569" --search-rate 0 \
    --search-spread-ms 0 --password-file "$work/password" --log "$work/$name.log" "$@" \
    >"$work/$name.out" 2>&1 & pids="$pids $!"
  wait_ready "$work/$name.out" '^devicesim ready' || { cat "$work/$name.out" >&2; die "$name did not start"; }
}
start_sim real 10.7.0.2
start_sim rogue 10.7.0.3 --set "0:{\"mac\":\"$mac\"}"
/usr/bin/python3 "$here/impostor_answerer.py" 10.7.0.4 34569 10.7.0.2 "$mac" "$work/impostor.ready" & pids="$pids $!"
wait_ready "$work/impostor.ready" || die "the impostor did not start"

export QUILLMARK_CONFIG="$work/Config.ini"
export QUILLMARK_KNOWNDEVICESFILE="$work/known-devices"
export QUILLMARK_PASSWORD=Real-pw-7
printf '[Device]\nSearchDestinations=10.7.0.2:34569,10.7.0.3:34569,10.7.0.4:34569\n' >"$QUILLMARK_CONFIG"

# Lines of standard output for the MAC at an address, and warnings naming the MAC at an address.
rows_at() { grep -c "	$1	34567	$mac	" "$work/out"; }
warning_at() { grep "^quillmark-cli: warning: device [0-9]* ($mac at $1): " "$work/err"; }

"$cli" search --wait 1000 >"$work/out" 2>"$work/err"; rc=$?
check "all three answers are listed: two at 10.7.0.2 (real and impostor), one at 10.7.0.3" \
  "$([ $rc = 0 ] && [ "$(wc -l <"$work/out")" = 3 ] && [ "$(rows_at 10.7.0.2)" = 2 ] \
     && [ "$(rows_at 10.7.0.3)" = 1 ]; echo $?)"
check "each is warned about as a MAC conflict, none yet as not where pinned" \
  "$([ "$(grep -c '^quillmark-cli: warning: .*: MAC conflict' "$work/err")" = 3 ] \
     && ! grep -q 'Not where pinned' "$work/err"; echo $?)"
check "the impostor's answer is marked for its source, the address the SDK saw (not its own claim)" \
  "$([ "$(grep -c 'Address mismatch' "$work/err")" = 1 ] \
     && warning_at 10.7.0.2 | grep -q 'came from 10.7.0.4 but announces the address 10.7.0.2'; echo $?)"
[ $fail = 0 ] || cat "$work/out" "$work/err"

# The installer logs in to the real device: its key and address are pinned.
"$cli" login 10.7.0.2 34567 admin >"$work/login" 2>&1; rc=$?
check "the log-in to the real device succeeds and pins it with its address" \
  "$([ $rc = 0 ] && grep -q 'Login Success' "$work/login" \
     && [ "$(awk -v m="$mac" '$1 == m { print $3 }' "$QUILLMARK_KNOWNDEVICESFILE")" = 10.7.0.2 ]; echo $?)"
[ $fail = 0 ] || cat "$work/login" "$QUILLMARK_KNOWNDEVICESFILE"
pinned=$(awk -v m="$mac" '$1 == m { print $2 }' "$QUILLMARK_KNOWNDEVICESFILE")

"$cli" search --wait 1000 >"$work/out" 2>"$work/err"; rc=$?
check "after pinning, the rogue and the impostor answer from elsewhere than the pinned address" \
  "$([ $rc = 0 ] && [ "$(grep -c 'Not where pinned' "$work/err")" = 2 ] \
     && warning_at 10.7.0.3 | grep -q 'Not where pinned' \
     && warning_at 10.7.0.3 | grep -q 'last logged in to at 10.7.0.2; this answer came from 10.7.0.3'; echo $?)"
[ $fail = 0 ] || cat "$work/out" "$work/err"

"$cli" login 10.7.0.3 34567 admin >"$work/login" 2>&1; rc=$?
check "a log-in to the rogue is refused with the changed-key message naming the device and the remedy" \
  "$([ $rc != 0 ] && grep -q "Device $mac at 10.7.0.3:34567 shows a key" "$work/login" \
     && grep -qF "($pinned)" "$work/login" && grep -q 'quillmark-cli trust 10.7.0.3:34567' "$work/login"; echo $?)"
check "the rogue never saw a log-in proof, and the pin is unchanged" \
  "$(! grep -q 'LOGIN user=' "$work/rogue.log" \
     && [ "$(awk -v m="$mac" '$1 == m { print $2 " " $3 }' "$QUILLMARK_KNOWNDEVICESFILE")" = "$pinned 10.7.0.2" ]; echo $?)"
[ $fail = 0 ] || cat "$work/login" "$QUILLMARK_KNOWNDEVICESFILE"

exit $fail
