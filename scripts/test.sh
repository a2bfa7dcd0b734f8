#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (build/test), runs every test, then each fuzz target for a bounded time
# (build/fuzz, clang with libFuzzer). Any failure or sanitizer report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DTAVROL_SANITIZE=ON -DTAVROL_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"

set +e
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600 2>&1 | tee build/test/ctest.log
status=${PIPESTATUS[0]}
set -e

fuzz_status=0
if command -v clang++ >/dev/null && [ "${TAVROL_SKIP_FUZZ:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVROL_FUZZ=ON >/dev/null
  cmake --build build/fuzz -j "$jobs"
  seconds="${TAVROL_FUZZ_SECONDS:-30}"
  for target in build/fuzz/bin/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds="tools/fuzz/seeds/${name#fuzz_}"
    [ -d "$seeds" ] || seeds=
    echo "fuzz: $name for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
         -artifact_prefix="build/fuzz/" "$corpus" $seeds >"build/fuzz/$name.log" 2>&1; then
      echo "fuzz: $name found a fault:"; tail -n 40 "build/fuzz/$name.log"
      fuzz_status=1
    fi
  done
fi

echo
echo "== CTest summary =="
grep -E "tests passed|tests failed|Total Test time" build/test/ctest.log || true
[ $fuzz_status -eq 0 ] && echo "fuzz: no findings" || echo "fuzz: findings above"
[ $status -eq 0 ] && [ $fuzz_status -eq 0 ]
