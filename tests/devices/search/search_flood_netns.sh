#!/usr/bin/env bash
# quillmark-cli search against 16 simulated devices and a host that floods the search with
# answers, all inside a network namespace this script creates (nothing reaches the machine's real
# interfaces):
#   127.0.0.1:34569   devicesim's search socket, devices 127.0.0.10 ... 127.0.0.25
#   127.0.0.2:34569   search_flooder.py: repeated answers of one device, junk, many devices,
#                     a MAC holding a tab and line breaks
# The search goes to both. A namespace that cannot be made is a failure, not a skip.
set -uo pipefail
cli=$1
devicesim=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../../support/netns.sh"
enter_netns fail "$@"
work=$(mktemp -d)
sim_pid=
flooder_pid=
cleanup() {
  [ -n "$flooder_pid" ] && kill "$flooder_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ip link set lo up || { echo "FAIL: cannot bring loopback up in the namespace" >&2; exit 1; }

"$devicesim" --count 16 --base 127.0.0.10 --search 127.0.0.1:34569 --search-rate 0 \
  --log "$work/sim.log" >"$work/sim.out" 2>&1 & sim_pid=$!
wait_ready "$work/sim.out" '^devicesim ready' || { echo "FAIL: devicesim did not start" >&2; cat "$work/sim.out" >&2; exit 1; }

flood() { # mode count
  if [ -n "$flooder_pid" ]; then kill "$flooder_pid" 2>/dev/null; wait "$flooder_pid" 2>/dev/null; fi
  rm -f "$work/ready"
  /usr/bin/python3 "$here/search_flooder.py" 127.0.0.2 34569 "$1" "$2" "$work/ready" & flooder_pid=$!
  wait_ready "$work/ready" || { echo "FAIL: the flooder did not start" >&2; exit 1; }
}

export QUILLMARK_SEARCHDESTINATIONS=127.0.0.1:34569,127.0.0.2:34569
search() { # wait
  "$cli" search --wait "$1" >"$work/out" 2>"$work/err"; rc=$?
}
# Every simulated device is listed once: devicesim's MACs 00:12:34:56:00:00 ... 00:12:34:56:00:0f.
all_sixteen() {
  for i in $(seq 0 15); do
    [ "$(grep -c "	$(printf '00:12:34:56:00:%02x' "$i")	" "$work/out")" = 1 ] || return 1
  done
}
lines() { wc -l <"$work/out" | tr -d ' '; }
# Every line has the 7 fields of a row.
whole_rows() { awk -F'\t' 'NF != 7 { bad = 1 } END { exit bad }' "$work/out"; }

flood duplicates 256
search 1500
check "one host answering 256 times hides no device (16 + its one device)" \
  "$([ $rc = 0 ] && [ "$(lines)" = 17 ] && all_sixteen && [ "$(grep -c '02:ff:ff:ff:ff:01' "$work/out")" = 1 ]; echo $?)"
[ $fail = 0 ] || cat "$work/out" "$work/err"

flood junk 256
search 1500
check "256 junk datagrams at once, then 256 of each kind: no place taken, no device lost" \
  "$([ $rc = 0 ] && [ "$(lines)" = 16 ] && all_sixteen && whole_rows; echo $?)"
[ $fail = 0 ] || cat "$work/out" "$work/err"

flood many 300
search 2000
check "300 more devices than the sixteen: all 316 listed, no warning" \
  "$([ $rc = 0 ] && [ "$(lines)" = 316 ] && all_sixteen && ! grep -q "reached its limit" "$work/err"; echo $?)"
[ $fail = 0 ] || { head -3 "$work/out"; cat "$work/err"; }

# One host inventing more devices than one address may add (SearchAnswersPerSource, 1024 by
# default): the real devices keep their places, the host's surplus is cut and the cap line names it.
flood many 8000
search 4000
check "8000 made-up devices from one host: the sixteen listed, the host cut at 1024 and named, status 3" \
  "$([ $rc = 3 ] && [ "$(lines)" = $((16 + 1024)) ] && all_sixteen && whole_rows \
     && [ "$(grep -c '	02:00:' "$work/out")" = 1024 ] \
     && grep -q 'More devices answered from 127.0.0.2 than one address may add' "$work/err" \
     && ! grep -q 'The search reached its limit' "$work/err"; echo $?)"
[ $fail = 0 ] || { echo "status $rc, $(lines) lines"; cat "$work/err"; }

flood many 4200
QUILLMARK_SEARCHANSWERSPERSOURCE=4096 search 4000
check "more devices than the limit: 4096 rows, a warning on standard error, status 3" \
  "$([ $rc = 3 ] && [ "$(lines)" = 4096 ] && whole_rows \
     && grep -q 'The search reached its limit: 4096 devices are listed' "$work/err"; echo $?)"
[ $fail = 0 ] || { echo "status $rc, $(lines) lines"; cat "$work/err"; }

flood oddmac 1
search 1500
check "a MAC with a tab and line breaks stays one row of 7 fields, escaped" \
  "$([ $rc = 0 ] && [ "$(lines)" = 17 ] && whole_rows && all_sixteen \
     && grep -qF '	02:00\t00:00\n00:01\r	' "$work/out" && grep -qF '	V1\tbeta\nx	2021-05-06' "$work/out"; echo $?)"
[ $fail = 0 ] || cat -A "$work/out" | grep -v '00:12:34:56'

exit $fail
