#!/usr/bin/env bash
# The sanitizer build's cost, old against new: clones BASE and COMMIT of this
# repository afresh, then builds each, one after the other, as scripts/test.sh
# builds build/test (each commit's own flags), with nothing cached
# (CCACHE_DISABLE=1) on the cores BENCH_CORES (default 0,1). Prints each
# build's wall and CPU seconds and the ratio new / old (aim: at most 0.6).
#
#   tools/bench/build-cost.sh BASE [COMMIT]     (COMMIT defaults to HEAD)
set -euo pipefail
cd "$(dirname "$0")/../.."
base=${1:?usage: build-cost.sh BASE [COMMIT]}
commit=${2:-HEAD}
cores=${BENCH_CORES:-0,1}
jobs=$(($(tr ',' '\n' <<<"$cores" | wc -l)))
work=$(mktemp -d "${TMPDIR:-/tmp}/build-cost.XXXXXX")
trap 'rm -rf "$work"' EXIT

# build name rev: prints "name: wall W s, cpu C s".
build() {
  local dir="$work/$1"
  git clone -q --no-local . "$dir"
  git -C "$dir" checkout -q "$2"
  # The sanitizer build's configuration line, as that commit's test script has it.
  local flags
  flags=$(sed -n 's/^check_flags="\(.*\)"$/\1/p' "$dir/scripts/test.sh")
  [ -n "$flags" ] || flags=$(sed -n 's/.*-B build\/test .*CMAKE_CXX_FLAGS_DEBUG="\([^"]*\)".*/\1/p' "$dir/scripts/test.sh")
  CCACHE_DISABLE=1 cmake -S "$dir" -B "$dir/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DTAVROL_SANITIZE=ON -DTAVROL_WERROR=ON >/dev/null
  local TIMEFORMAT='%R %U %S'
  { time CCACHE_DISABLE=1 taskset -c "$cores" cmake --build "$dir/build/test" -j "$jobs" \
      >"$work/$1.log" 2>&1; } 2>"$work/$1.time" || { tail -n 30 "$work/$1.log" >&2; return 1; }
  local wall cpu
  read -r wall cpu < <(awk '{printf "%d %d\n", $1, $2 + $3}' "$work/$1.time")
  echo "$1 ($2, $flags): wall $wall s, cpu $cpu s" >&2
  echo "$wall $cpu"
}

build old "$base" >"$work/old.result"
build new "$commit" >"$work/new.result"
read -r old_wall old_cpu <"$work/old.result"
read -r new_wall new_cpu <"$work/new.result"
echo "old: wall ${old_wall} s, cpu ${old_cpu} s"
echo "new: wall ${new_wall} s, cpu ${new_cpu} s"
awk -v o="$old_cpu" -v n="$new_cpu" -v ow="$old_wall" -v nw="$new_wall" \
  'BEGIN { printf "cpu_ratio: %.2f (aim: at most 0.6)\nwall_ratio: %.2f\n", n / o, nw / ow }'
