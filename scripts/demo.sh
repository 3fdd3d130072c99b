#!/usr/bin/env bash
# Starts a simulated fleet and an update server on loopback and Quillmark pointed at them; stops
# both and removes the demo's folder on exit.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
demo=$(mktemp -d -t quillmark-demo-XXXXXX)
log="$demo/devicesim.log"
sim=
server=
stop_demo() {
  [ -n "$sim" ] && { kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; }
  [ -n "$server" ] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }
  rm -rf "$demo"
}
trap stop_demo EXIT

# waits for "$2 ready" in file $1 while process $3 lives
wait_ready() {
  for _ in $(seq 100); do
    grep -q "$2 ready" "$1" && return 0
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

"$build/bin/devicesim" --fleet peers/devicesim/fleets/demo.json --log "$log" >"$demo/devicesim.ready" &
sim=$!
wait_ready "$demo/devicesim.ready" devicesim "$sim" \
  || { echo "demo: the device simulator did not start (see $log)"; exit 1; }

# The update server's catalogue for the demo fleet, and firmware the simulated devices accept.
/usr/bin/python3 scripts/demo_firmware.py "$demo/firmware"
"$build/bin/updateserver" --folder "$demo/firmware" --listen 127.0.0.1:0 --log "$demo/updateserver.log" \
  >"$demo/updateserver.ready" &
server=$!
wait_ready "$demo/updateserver.ready" updateserver "$server" \
  || { echo "demo: the update server did not start (see $demo/updateserver.log)"; exit 1; }
server_address=$(sed -n 's/^updateserver ready: //p' "$demo/updateserver.ready")

echo "demo: 29 simulated devices on 127.0.0.x (peers/devicesim/fleets/demo.json: user admin, empty password"
echo "      except 127.0.0.40 with 1234); all speak ONVIF on port 8080, 127.0.0.50-53 only ONVIF;"
echo "      simulator log: $log"
echo "demo: update server on $server_address for Online Upgrade (catalogue: $demo/firmware/catalogue.json);"
echo "      downloads go to $demo/Programs"
export QUILLMARK_SEARCHDESTINATIONS=127.0.0.1:34569
export QUILLMARK_UPDATESERVER=$server_address
export QUILLMARK_DATAFOLDER=$demo
# The ONVIF probe stays on loopback too: the simulator answers it for its ONVIF devices.
export QUILLMARK_ONVIFDESTINATION=127.0.0.1:3702
"$build/bin/quillmark"
