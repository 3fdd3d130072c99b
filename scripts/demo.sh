#!/usr/bin/env bash
# Starts a simulated fleet on loopback and Quillmark pointed at it; stops the fleet on exit.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
log=$(mktemp -t quillmark-demo-XXXXXX.log)
ready=$(mktemp -t quillmark-demo-XXXXXX.ready)
"$build/bin/devicesim" --fleet peers/devicesim/fleets/demo.json --log "$log" >"$ready" &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 100); do
  grep -q "devicesim ready" "$ready" && break
  kill -0 "$sim" 2>/dev/null || { echo "demo: the device simulator did not start (see $log)"; exit 1; }
  sleep 0.1
done
echo "demo: 25 simulated devices on 127.0.0.x (peers/devicesim/fleets/demo.json: user admin, empty password"
echo "      except 127.0.0.40 with 1234); simulator log: $log"
export QUILLMARK_SEARCHDESTINATIONS=127.0.0.1:34569
# The ONVIF probe stays on loopback too (nothing answers it there).
export QUILLMARK_ONVIFDESTINATION=127.0.0.1:3702
"$build/bin/quillmark"
