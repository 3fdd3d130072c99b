#!/usr/bin/env bash
# Installs what is missing, builds Quillmark and starts it.
#   scripts/start.sh          the program, searching the real network
#   scripts/start.sh --demo   the program with a simulated fleet of devices on loopback
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

# The web engine refuses to run as root with its sandbox on.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

if [ "${1:-}" = "--demo" ]; then
  exec bash scripts/demo.sh build
fi
exec build/bin/quillmark
