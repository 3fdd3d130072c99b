#!/usr/bin/env bash
# Starts a simulated fleet on loopback and Quillmark pointed at it; stops the fleet on exit.
set -euo pipefail
build=${1:-build}
echo "demo: the device simulator is not built yet; starting the program alone"
exec "$build/bin/quillmark"
