#!/usr/bin/env bash
# Starts a simulated fleet on loopback and Quillmark pointed at it; stops the fleet on exit.
set -euo pipefail
build=${1:-build}
log=$(mktemp -t quillmark-demo-XXXXXX.log)
ready=$(mktemp -t quillmark-demo-XXXXXX.ready)
"$build/bin/devicesim" --count 24 --base 127.0.0.10 --search 127.0.0.1:34569 --log "$log" >"$ready" &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 100); do
  grep -q "devicesim ready" "$ready" && break
  kill -0 "$sim" 2>/dev/null || { echo "demo: the device simulator did not start (see $log)"; exit 1; }
  sleep 0.1
done
echo "demo: 24 simulated devices at 127.0.0.10-127.0.0.33 (admin, empty password); simulator log: $log"
export QUILLMARK_SEARCHDESTINATIONS=127.0.0.1:34569
"$build/bin/quillmark"
