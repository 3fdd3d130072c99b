#!/usr/bin/env bash
# Runs every libFuzzer target of BUILD_DIR/fuzz for a bounded time each (FUZZ_SECONDS, default
# 30), starting from the seed corpus in fuzz/corpus/<target>. Exits non-zero on any crash.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/fuzz.sh BUILD_DIR}
seconds=${FUZZ_SECONDS:-30}
found=0
for target in "$build"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  found=1
  name=$(basename "$target")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=12000 -print_final_stats=0 \
    -artifact_prefix="$build/fuzz/$name-" "$work" 2>&1 | tail -3
  rm -rf "$work"
done
[ "$found" = 1 ] || { echo "fuzz: no targets in $build/fuzz" >&2; exit 1; }
