#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs each one; every benchmark prints its own figures and
# its ratio against the reference tool it is measured with.
#   scripts/bench.sh            all of them
#   scripts/bench.sh qr cramfs  only bench_qr and bench_cramfs
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-bench -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)"
if [ $# -gt 0 ]; then
  benches=(); for name in "$@"; do benches+=("build-bench/bin/bench_$name"); done
else
  benches=(build-bench/bin/bench_*)
fi
for b in "${benches[@]}"; do
  [ -x "$b" ] || { echo "bench.sh: no benchmark $b" >&2; exit 1; }
  echo "== $(basename "$b")"
  (cd build-bench/bin && "./$(basename "$b")")
done
