#!/usr/bin/env bash
# A rogue host speaking on a device's upgrade status channel, in a network namespace this script
# creates (nothing reaches the machine's real interfaces). On the namespace's loopback:
#   10.7.1.2:34567  a simulated device whose burning fails halfway (its session says so), and
#                   which opens no status channel of its own
#   10.7.1.2:34560  the rogue (status_forger.py): whoever connects is told 100 % and success
# quillmark-cli upgrade must take the outcome from the device's session: "Upgrade Fail" and a
# failed exit status, never "Upgrade Success". A namespace that cannot be made is a failure.
set -uo pipefail
cli=$1
devicesim=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../support/netns.sh"
enter_netns fail "$@"
scratch_folder

{ ip link set lo up && ip addr add 10.7.1.2/32 dev lo; } || die "cannot set up the namespace's addresses"

# A program any simulated device takes (vendor SkipCheck), packed by the system's zip.
mkdir "$work/program" &&
printf '{"Hardware":"","Vendor":"SkipCheck","UpgradeCommand":[{"Command":"Burn","FileName":"romfs.bin"}]}' \
  >"$work/program/InstallDesc" &&
head -c 200000 /dev/urandom >"$work/program/romfs.bin" &&
(cd "$work/program" && zip -q "$work/program.bin" InstallDesc romfs.bin) || die "cannot build the program"

printf 'Real-pw-7\n' >"$work/password"
"$devicesim" --count 1 --base 10.7.1.2 --search 10.7.1.2:34569 --burn-ms 1500 \
  --password-file "$work/password" --log "$work/sim.log" \
  --set '0:{"faults":{"burnFail":true,"statusRefused":true}}' >"$work/sim.out" 2>&1 & pids="$pids $!"
for _ in $(seq 200); do grep -q '^devicesim ready' "$work/sim.out" && break; sleep 0.05; done
grep -q '^devicesim ready' "$work/sim.out" || { cat "$work/sim.out" >&2; die "devicesim did not start"; }

/usr/bin/python3 "$here/status_forger.py" 10.7.1.2 34560 "$work/forger.ready" "$work/forger.log" & pids="$pids $!"
for _ in $(seq 200); do [ -e "$work/forger.ready" ] && break; sleep 0.05; done
[ -e "$work/forger.ready" ] || die "the rogue did not start"

export QUILLMARK_CONFIG="$work/Config.ini"
export QUILLMARK_KNOWNDEVICESFILE="$work/known-devices"
export QUILLMARK_PASSWORD=Real-pw-7
printf '[Device]\nSearchDestinations=10.7.1.2:34569\n' >"$QUILLMARK_CONFIG"

"$cli" upgrade "$work/program.bin" 10.7.1.2 >"$work/out" 2>"$work/err"; rc=$?
check "the rogue spoke: a watcher connected and was sent success" \
  "$(grep -q '^sent 515' "$work/forger.log"; echo $?)"
check "the device's session decides: the burning failed, so the row ends with Upgrade Fail" \
  "$([ "$(grep '^10.7.1.2 ' "$work/out" | tail -1)" = '10.7.1.2 Upgrade Fail' ]; echo $?)"
check "no Upgrade Success is ever shown, and the run fails" \
  "$(! grep -q 'Upgrade Success' "$work/out" && [ $rc != 0 ]; echo $?)"
check "the device really failed its burning" "$(grep -q 'burning failed' "$work/sim.log"; echo $?)"
[ $fail = 0 ] || { echo "status $rc"; cat "$work/out" "$work/err" "$work/forger.log"; }

exit $fail
