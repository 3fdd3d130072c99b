#!/usr/bin/env bash
# Installs what is missing, builds Quillmark four ways and runs every test:
#   build/       plain build (optimised, as shipped): the programs, warnings clean, and the tests
#                only it can run (label "package": the Debian package with its hardening); its
#                test programs are not built, since the sanitizer build runs every one of them
#   build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer: every test
#   build-tsan/  ThreadSanitizer, core only: the tests labelled "threaded"
#   build-fuzz/  clang's libFuzzer: each fuzz target for a bounded time (scripts/fuzz.sh)
# The benchmarks are built by scripts/bench.sh, which runs them. The sanitizer and fuzz builds
# link with lld when it is installed (setup.sh installs it): their programs are large and
# linking them with the default linker took a good part of their build.
# Exits non-zero on any failure or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

jobs=$(nproc)
# Compiler cache keyed on paths relative to the checkout, so every clone shares it.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/sanitizers/ubsan.supp"
# die_after_fork=0: threaded tests start devicesim (fork + exec) while QtTest's watchdog runs.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$root/tests/sanitizers/tsan.supp"

configure() { # folder, extra cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
}
fast_linker=()
if command -v ld.lld >/dev/null; then
  fast_linker=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
fi

echo "== plain build"
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMARK_BENCH=OFF -DQUILLMARK_TEST_PROGRAMS_IN_ALL=OFF
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" -L package

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLMARK_SANITIZE=address,undefined -DQUILLMARK_BENCH=OFF \
  "${fast_linker[@]}"
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan -j"$jobs"

echo "== ThreadSanitizer (threaded tests)"
configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DQUILLMARK_SANITIZE=thread -DQUILLMARK_GUI=OFF -DQUILLMARK_BENCH=OFF \
  "${fast_linker[@]}"
# Only the threaded tests' programs (each brings the peers and tools it needs).
mapfile -t threaded < <(ctest --test-dir build-tsan -N -L threaded | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build build-tsan -j"$jobs" --target "${threaded[@]}"
ctest --test-dir build-tsan -j"$jobs" -L threaded --no-tests=ignore

if [ -d fuzz ]; then
  echo "== fuzzing (bounded)"
  configure build-fuzz -DCMAKE_BUILD_TYPE=Debug -DQUILLMARK_GUI=OFF -DBUILD_TESTING=OFF \
    -DQUILLMARK_BENCH=OFF -DQUILLMARK_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "${fast_linker[@]}"
  # Only the fuzz targets (and the libraries they link), not the programs.
  cmake --build build-fuzz -j"$jobs" --target fuzzers
  FUZZ_JOBS=$jobs bash scripts/fuzz.sh build-fuzz
fi
echo "== all tests passed"
