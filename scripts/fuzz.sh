#!/usr/bin/env bash
# Runs every libFuzzer target of BUILD_DIR/fuzz for a bounded time each (FUZZ_SECONDS, default
# 30), starting from the seed corpus in fuzz/corpus/<target>, FUZZ_JOBS targets at a time (default
# 1; each target uses one core). Exits non-zero on any crash.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/fuzz.sh BUILD_DIR}
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-1}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# One target, its output kept in $logs/<name>.log and its exit status in $logs/<name>.status.
fuzz_one() {
  local target=$1 name work
  name=$(basename "$target")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  local status=0
  "$target" -max_total_time="$seconds" -max_len=12000 -print_final_stats=0 \
    -artifact_prefix="$build/fuzz/$name-" "$work" >"$logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$logs/$name.status"
  rm -rf "$work"
}

targets=()
for target in "$build"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] && targets+=("$target")
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets in $build/fuzz" >&2; exit 1; }

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzz: $(basename "$target") for ${seconds}s"
  fuzz_one "$target" &
  running=$((running + 1))
done
wait

failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  echo "== $name"
  tail -3 "$logs/$name.log"
  status=$(cat "$logs/$name.status" 2>/dev/null || echo missing)
  if [ "$status" != 0 ]; then
    echo "fuzz: $name failed (status $status); its output:" >&2
    cat "$logs/$name.log" >&2
    failed=1
  fi
done
exit "$failed"
