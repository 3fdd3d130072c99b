#!/usr/bin/env bash
# Planning and applying an address plan for a whole fleet against devicesim, 64 and 256 devices:
# quillmark-cli plan (search, probe of every candidate) then apply-plan (search, probe, one write
# without log-in per device, search again, verify). Runs in a network namespace of its own with
# the kernel's echo replies off, so every planned address is probed and found silent.
#   usage: bench/commission_bench.sh build/bin/quillmark-cli build/bin/devicesim
set -uo pipefail
cli=$(realpath "$1")
sim=$(realpath "$2")
source "$(dirname "$0")/../tests/support/netns.sh"
enter_netns fail "$@"
ip link set lo up
sysctl -qw net.ipv4.icmp_echo_ignore_all=1
export QUILLMARK_PASSWORD=
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ms() { echo $(( $(date +%s%N) / 1000000 )); }

declare -A total apply cpu
for count in 64 256; do
  "$sim" --count "$count" --base 127.40.1.1 --search 127.40.0.1:0 --search-spread-ms 50 --log "$work/sim.log" \
    >"$work/ready" 2>&1 &
  sim_pid=$!
  for _ in $(seq 200); do grep -q 'devicesim ready' "$work/ready" && break; sleep 0.05; done
  # Like devices, the simulated ones hold their password keys ready (derived when set) before
  # anyone writes to them.
  for _ in $(seq 12000); do grep -q 'devicesim keys ready' "$work/ready" && break; sleep 0.05; done
  port=$(sed -n 's/.*search 127.40.0.1:\([0-9]*\),.*/\1/p' "$work/ready")
  search=(--target "127.40.0.1:$port" --wait 300)
  t0=$(ms)
  "$cli" plan 127.40.8.1 --mask 255.255.0.0 --gateway 127.40.0.254 --probe-timeout 300 "${search[@]}" \
    >"$work/plan.csv" 2>"$work/err" || { cat "$work/err"; exit 1; }
  t1=$(ms)
  # The CPU apply-plan takes (user + system, seconds): on a machine shared with other work the
  # wall time says more about the others than about us.
  TIMEFORMAT='%U %S'
  { time "$cli" apply-plan "$work/plan.csv" --probe-timeout 300 "${search[@]}" >"$work/out" 2>"$work/err"; } \
    2>"$work/cpu" || { cat "$work/out" "$work/err"; exit 1; }
  cpu[$count]=$(awk '{ printf "%.2f", $1 + $2 }' "$work/cpu")
  t2=$(ms)
  verified=$(grep -c $'\twritten\tanswers$' "$work/out")
  kill "$sim_pid"; wait "$sim_pid" 2>/dev/null
  total[$count]=$((t2 - t0))
  apply[$count]=$((t2 - t1))
  printf '%4d devices: plan %5d ms, apply-plan %5d ms (%s s of CPU), total %5d ms, %d verified; load %s\n' \
    "$count" $((t1 - t0)) $((t2 - t1)) "${cpu[$count]}" $((t2 - t0)) "$verified" "$(cut -d' ' -f1-3 /proc/loadavg)"
done
printf 'growth 64 -> 256 devices: %.2fx (4x would be linear)\n' "$(echo "${total[256]} / ${total[64]}" | bc -l)"
# The goal: an address plan applied to 256 devices in 5 s (28.2 s at 5cdd1d9, each write without
# log-in deriving its device's key one after another; 2.5 s before that key existed).
met=NOT; [ "${apply[256]}" -le 5000 ] && met=
printf 'goal: apply-plan to 256 devices <= 5000 ms: %s met (%d ms; before, at 5cdd1d9: 28200 ms); load %s\n' \
  "${met:-}" "${apply[256]}" "$(cut -d' ' -f1-3 /proc/loadavg)"
