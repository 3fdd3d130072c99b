#!/usr/bin/env bash
# 64 ONVIF devices re-addressed by a CSV address plan (quillmark-cli apply-plan --onvif: search,
# ONVIF probe, a log-in per device for its MAC, probe of every planned address, one ONVIF write
# per device, verify through each session) against 64 devices of our own protocol
# (apply-plan: search, probe, one write without log-in per device, search again). The plan for
# each fleet is made from a search of it. Prints both times and their ratio. Runs in a network
# namespace of its own with the kernel's echo replies off, so every planned address probes silent.
#   usage: bench/onvif_commission_bench.sh build/bin/quillmark-cli build/bin/devicesim [COUNT]
set -uo pipefail
cli=$(realpath "$1")
sim=$(realpath "$2")
count=${3:-64}
source "$(dirname "$0")/../tests/support/netns.sh"
enter_netns fail "$@"
ip link set lo up
sysctl -qw net.ipv4.icmp_echo_ignore_all=1
export QUILLMARK_PASSWORD=bench-Pw QUILLMARK_ONVIFDESTINATION=127.42.0.1:3702
work=$(mktemp -d)
export QUILLMARK_KNOWNDEVICESFILE="$work/known-devices"
trap 'rm -rf "$work"' EXIT
ms() { echo $(( $(date +%s%N) / 1000000 )); }

# run KIND ONVIF_DEFAULTS APPLY_OPTIONS...: starts the fleet, makes its plan, times apply-plan.
run() {
  local kind=$1 defaults=$2
  shift 2
  cat >"$work/fleet.json" <<JSON
{ "search": "127.42.0.1:0", "discovery": "127.42.0.1:3702", "onvif": true, "password": "bench-Pw",
  "count": $count, "base": "127.42.1.10", "searchSpreadMs": 50,
  "defaults": { "httpPort": 8080 $defaults } }
JSON
  "$sim" --fleet "$work/fleet.json" --log "$work/sim-$kind.log" >"$work/ready" 2>&1 &
  local sim_pid=$!
  for _ in $(seq 200); do grep -q 'devicesim ready' "$work/ready" && break; sleep 0.05; done
  local port; port=$(sed -n 's/.*search 127.42.0.1:\([0-9]*\),.*/\1/p' "$work/ready")
  local search=(--target "127.42.0.1:$port" --wait 500)
  "$cli" --json search "${search[@]}" --onvif --user admin >"$work/search.json" 2>/dev/null
  /usr/bin/python3 - "$work/search.json" "$work/plan.csv" <<'PY'
import json, sys
devices = [d for d in json.load(open(sys.argv[1]))['devices'] if d['mac']]
with open(sys.argv[2], 'w') as plan:
    plan.write('MAC,IP,Mask,Gateway\n')
    for i, d in enumerate(devices):
        plan.write('%s,127.42.%d.%d,255.255.0.0,127.42.0.254\n' % (d['mac'], 8 + i // 200, 1 + i % 200))
PY
  local planned; planned=$(($(wc -l <"$work/plan.csv") - 1))
  local t0; t0=$(ms)
  "$cli" apply-plan "$work/plan.csv" --probe-timeout 300 "${search[@]}" "$@" >"$work/out" 2>"$work/err" \
    || { echo "$kind: apply-plan failed"; cat "$work/out" "$work/err"; kill "$sim_pid"; exit 1; }
  local t1; t1=$(ms)
  local verified; verified=$(grep -c $'\twritten\tanswers$' "$work/out")
  kill "$sim_pid"; wait "$sim_pid" 2>/dev/null
  elapsed[$kind]=$((t1 - t0))
  printf '%-6s %3d devices planned, %3d verified at their new address: apply-plan %6d ms\n' \
    "$kind" "$planned" "$verified" "${elapsed[$kind]}"
}

declare -A elapsed
run ours ''
run onvif ', "onvif": { "only": true }' --onvif
printf 'ONVIF / our protocol: %.2fx the time for %d devices\n' "$(echo "${elapsed[onvif]} / ${elapsed[ours]}" | bc -l)" "$count"
