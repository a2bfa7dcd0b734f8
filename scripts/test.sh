#!/usr/bin/env bash
# Checks that building the program builds its plug-ins; builds everything
# with AddressSanitizer and UndefinedBehaviorSanitizer (build/test) and runs
# every test; builds the libraries and tests that run threads (core, comm)
# with ThreadSanitizer (build/tsan) and runs them; then runs each fuzz target
# for a bounded time (build/fuzz, clang with libFuzzer). Any failure or
# sanitizer report fails. Prints each stage's time. TAVROL_JOBS caps the
# parallel jobs of the builds and of the test runs (scripts/jobs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/setup.sh

stage_start=$SECONDS
stage_times=()
# stage_done name: notes the time since the previous stage ended.
stage_done() {
  stage_times+=("$1: $((SECONDS - stage_start)) s")
  echo "== $1 took $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# Building the program's target alone (as scripts/start.sh and scripts/try.sh
# do) must build the three SMS plug-ins into Plugins/ beside it. Checked on a
# fresh configuration of that build, without compiling: the files the target
# needs, as ninja lists them (a plain dry run, -n, stops at CMake's own
# always-dirty check of its globbed folders).
mkdir -p build
plugin_check=$(mktemp -d build/plugin-check.XXXXXX)
cmake -S . -B "$plugin_check" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVROL_TESTS=OFF >/dev/null
needed=$(ninja -C "$plugin_check" -t inputs tavrolviewer)
rm -rf "$plugin_check"
for plugin in Nullsend Lyrasend Pellasend; do
  if ! grep -qxF "bin/Plugins/$plugin.so" <<<"$needed"; then
    echo "building tavrolviewer does not build Plugins/$plugin.so" >&2
    exit 1
  fi
done
stage_done "plug-in build check"

# The check builds carry line tables and the inlined functions' frames (-g1):
# a sanitizer's report names the same frames, file and line as with full
# debug information, at a fraction of the compile time; a debugger sees no
# locals there. Unity builds (cmake/ProjectOptions.cmake) cut the rest.
check_flags="-O1 -g1"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$check_flags" \
  -DTAVROL_SANITIZE=ON -DTAVROL_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
stage_done "sanitizer build"

set +e
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600 2>&1 | tee build/test/ctest.log
status=${PIPESTATUS[0]}
set -e
stage_done "sanitizer tests"

# The thread build. Every report aborts its test (TSAN_OPTIONS in the tests'
# environment). The start-up tests run the whole viewer program, which this
# build does not make; they hold no threads of their own.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$check_flags" \
  -DTAVROL_TSAN=ON -DTAVROL_WERROR=ON >/dev/null
cmake --build build/tsan -j "$jobs"
stage_done "thread build"
set +e
ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout 600 -E '^StartupTest[.]' 2>&1 \
  | tee build/tsan/ctest.log
thread_status=${PIPESTATUS[0]}
set -e
if grep -q "WARNING: ThreadSanitizer" build/tsan/ctest.log; then
  thread_status=1
fi
stage_done "thread tests"

fuzz_status=0
if command -v clang++ >/dev/null && [ "${TAVROL_SKIP_FUZZ:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVROL_FUZZ=ON >/dev/null
  cmake --build build/fuzz -j "$jobs"
  seconds="${TAVROL_FUZZ_SECONDS:-20}"
  for target in build/fuzz/bin/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds="tools/fuzz/seeds/${name#fuzz_}"
    [ -d "$seeds" ] || seeds=
    echo "fuzz: $name for ${seconds}s"
    # The targets that drive the windows meet the font library's caches,
    # which the tests' leak suppressions already name.
    if ! LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0" \
         "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
         -artifact_prefix="build/fuzz/" "$corpus" $seeds >"build/fuzz/$name.log" 2>&1; then
      echo "fuzz: $name found a fault:"; tail -n 40 "build/fuzz/$name.log"
      fuzz_status=1
    fi
  done
  stage_done "fuzzing"
fi

echo
echo "== CTest summary =="
grep -E "tests passed|tests failed|Total Test time" build/test/ctest.log || true
echo "== Thread build summary =="
grep -E "tests passed|tests failed|Total Test time" build/tsan/ctest.log || true
[ $thread_status -eq 0 ] && echo "thread checker: no reports" || echo "thread checker: failures above"
[ $fuzz_status -eq 0 ] && echo "fuzz: no findings" || echo "fuzz: findings above"
echo "== Stage times =="
printf '%s\n' "${stage_times[@]}"
[ $status -eq 0 ] && [ $thread_status -eq 0 ] && [ $fuzz_status -eq 0 ]
