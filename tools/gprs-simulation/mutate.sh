#!/usr/bin/env bash
# The catch of the module server's simulation: each named fault in
# tools/gprs-simulation/mutations/ is put alone into a copy of the source,
# ui_tests is rebuilt there, the default seeded run (1,000 seeds of 300
# events, its eight slices at once) runs, and the copy is put back. A fault is
# caught when the run fails; the table gives the first failing seed and the
# check that failed.
#
#     tools/gprs-simulation/mutate.sh [build-dir] [fault...]
#
# build-dir (build/gprs-mutations unless given) holds the copy (src/: the
# tracked files as they stand in the working tree, copied afresh at every
# start) and its Release build with the tests (obj/), made when missing. The
# working tree is never changed. Faults: names of files in mutations/
# without .patch; all unless given. TAVROL_MUTATE_JOBS: build jobs (4);
# TAVROL_MUTATE_TIMEOUT: seconds a slice may take (300, as CTest gives each
# test). The table and each run's output: build-dir/results/.
set -euo pipefail

root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
here=$root/tools/gprs-simulation
build=${1:-$root/build/gprs-mutations}
[[ $# -gt 0 ]] && shift
case $build in /*) ;; *) build=$PWD/$build ;; esac
src=$build/src
obj=$build/obj
results=$build/results
jobs=${TAVROL_MUTATE_JOBS:-4}
limit=${TAVROL_MUTATE_TIMEOUT:-300}
slices=8
test=Slices/GprsSimulation.SeededSequencesKeepEveryRuleOfTheOperations
# The files faults changed since the copy's build last matched the source:
# a run that was killed leaves it, and the next one builds them again.
marker=$build/fault-in-build

if [[ $# -gt 0 ]]; then
    faults=("$@")
else
    faults=()
    for patch in "$here"/mutations/*.patch; do
        faults+=("$(basename "$patch" .patch)")
    done
fi

saved=$(mktemp -d)
touched=()
# Puts back what the fault under way changed, with a new time, so that
# ninja builds it again.
restore() {
    local file
    for file in "${touched[@]}"; do
        cp "$saved/$(echo "$file" | tr / %)" "$src/$file"
    done
    touched=()
}
finish() {
    local running
    running=$(jobs -p)
    if [[ -n $running ]]; then
        kill $running 2>/dev/null || true
        wait 2>/dev/null || true
    fi
    restore
    rm -rf "$saved"
}
trap finish EXIT
trap 'exit 130' INT TERM

# What runs long runs in the background, so that a signal ends the wait for
# it at once and the trap puts the copy back.
build_tests() {
    ninja -C "$obj" -j "$jobs" ui_tests >"$1" 2>&1 &
    wait $!
}

# git apply in the copy, which lies inside no repository of its own.
apply() {
    GIT_CEILING_DIRECTORIES=$build git -C "$src" apply "$@"
}

# The default seeded run, its slices at once; sets result to "passed", or
# the first failing seed's line ("seed N, event E: the check that failed"),
# or how a slice ended without one. Each slice stops at its first failure:
# whether the run fails, and its first failing seed, are as with the default
# three.
run_default() {
    local out=$1 s pids=() codes=() line
    for ((s = 0; s < slices; ++s)); do
        env $(env | sed -n 's/^\(TAVROL_GPRS_SIM_[A-Z_]*\)=.*/-u \1/p') \
            QT_QPA_PLATFORM=offscreen TAVROL_GPRS_SIM_FAILURES=1 \
            timeout "$limit" "$obj/bin/ui_tests" --gtest_filter="$test/$s" >"$out.$s" 2>&1 &
        pids+=($!)
    done
    for ((s = 0; s < slices; ++s)); do
        if wait "${pids[s]}"; then codes+=(0); else codes+=($?); fi
    done
    for ((s = 0; s < slices; ++s)); do
        [[ ${codes[s]} -eq 0 ]] && continue
        line=$(grep -m1 -E '^seed [0-9]+, event [0-9]+: ' "$out.$s" || true)
        if [[ -n $line ]]; then
            # What each server ran is in the log; the table keeps the check.
            result=${line%% (A: *}
        elif [[ ${codes[s]} -eq 124 ]]; then
            result="slice $s timed out after ${limit} s"
        elif [[ ${codes[s]} -gt 128 ]]; then
            result="slice $s ended by signal $((codes[s] - 128))"
        else
            result="slice $s failed with code ${codes[s]}, no seed named"
        fi
        return
    done
    result=passed
}

# The copy: afresh, each file with its own time, so that ninja builds only
# what changed since the last run.
rm -rf "$src"
mkdir -p "$src" "$results"
git -C "$root" ls-files -z | (cd "$root" && tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$src"
if [[ -f $marker ]]; then
    (cd "$src" && xargs -r touch <"$marker")
fi
if [[ ! -f $obj/build.ninja ]]; then
    cmake -S "$src" -B "$obj" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVROL_TESTS=ON >"$results/configure.log"
fi
echo "building $obj"
build_tests "$results/build.log" || { echo "the copy does not build: $results/build.log"; exit 1; }
rm -f "$marker"
run_default "$results/unchanged"
if [[ $result != passed ]]; then
    echo "the default run fails without a fault: $result"
    exit 1
fi
echo "the default run passes without a fault"

table=$results/table.txt
printf '%-32s %-7s %s\n' fault caught "first failing seed, event: the check that failed" | tee "$table"
caught=0
for fault in "${faults[@]}"; do
    patch=$here/mutations/$fault.patch
    log=$results/$fault
    if [[ ! -f $patch ]]; then
        verdict=error result="no such fault"
    elif ! apply --check "$patch" 2>"$log.apply"; then
        verdict=error result="does not apply: $(head -n 1 "$log.apply")"
    else
        mapfile -t touched < <(apply --numstat "$patch" | cut -f 3)
        for file in "${touched[@]}"; do
            cp "$src/$file" "$saved/$(echo "$file" | tr / %)"
        done
        printf '%s\n' "${touched[@]}" >>"$marker"
        apply "$patch"
        if ! build_tests "$log.build"; then
            verdict=error result="does not build: $log.build"
        else
            run_default "$log"
            if [[ $result == passed ]]; then verdict=no; else verdict=yes caught=$((caught + 1)); fi
        fi
        restore
    fi
    printf '%-32s %-7s %s\n' "$fault" "$verdict" "$result" | tee -a "$table"
done
echo "caught $caught of ${#faults[@]}" | tee -a "$table"

echo "building $obj back to the source"
build_tests "$results/build-back.log" || { echo "the build did not come back: $results/build-back.log"; exit 1; }
rm -f "$marker"
echo "table: $table"
