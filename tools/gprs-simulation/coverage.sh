#!/usr/bin/env bash
# The line coverage of the module server (comm/Gprs*.cpp) by the default
# seeded run of its simulation alone (1,000 seeds of 300 events, its eight
# slices at once): per file the share of lines reached and the lines not
# reached, by function.
#
#     tools/gprs-simulation/coverage.sh [build-dir]
#
# build-dir (build/gprs-coverage unless given): a Debug build with gcc's
# --coverage, made when missing. TAVROL_COVERAGE_JOBS: build jobs (4). The
# report is printed and kept in build-dir/coverage/report.txt, with gcov's
# files and the run's output beside it.
set -euo pipefail

root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
build=${1:-$root/build/gprs-coverage}
case $build in /*) ;; *) build=$PWD/$build ;; esac
jobs=${TAVROL_COVERAGE_JOBS:-4}
slices=8
test=Slices/GprsSimulation.SeededSequencesKeepEveryRuleOfTheOperations
out=$build/coverage

if [[ ! -f $build/build.ninja ]]; then
    flags=--coverage
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVROL_TESTS=ON -DTAVROL_UNITY=OFF \
        -DCMAKE_C_FLAGS=$flags -DCMAKE_CXX_FLAGS=$flags -DCMAKE_EXE_LINKER_FLAGS=$flags \
        -DCMAKE_SHARED_LINKER_FLAGS=$flags -DCMAKE_MODULE_LINKER_FLAGS=$flags >/dev/null
fi
ninja -C "$build" -j "$jobs" ui_tests

# Only this run counts.
find "$build" -name '*.gcda' -delete
rm -rf "$out"
mkdir -p "$out"
pids=()
for ((s = 0; s < slices; ++s)); do
    env $(env | sed -n 's/^\(TAVROL_GPRS_SIM_[A-Z_]*\)=.*/-u \1/p') QT_QPA_PLATFORM=offscreen \
        "$build/bin/ui_tests" --gtest_filter="$test/$s" >"$out/run.$s.log" 2>&1 &
    pids+=($!)
done
failed=0
for ((s = 0; s < slices; ++s)); do
    wait "${pids[s]}" || failed=1
done
if [[ $failed -ne 0 ]]; then
    echo "the default seeded run failed (see $out/run.*.log): no coverage of a failed run is reported"
    exit 1
fi

objects=$build/comm/CMakeFiles/tavrol_comm.dir
for source in "$root"/comm/Gprs*.cpp; do
    name=$(basename "$source")
    # Without counts (not linked into the run), gcov takes every line as
    # not run.
    (cd "$out" && gcov --json-format --stdout --demangled-names --object-directory "$objects" \
        "$objects/$name.gcno" >"$name.json" 2>"$name.gcov.log")
done

/usr/bin/python3 - "$root" "$out" "$build" <<'EOF' | tee "$out/report.txt"
# Per file of comm/Gprs*.cpp: the lines gcov counts, those reached, and,
# under each function (a lambda under the function it is in), the unreached
# ones as ranges (a range spans lines gcov does not count).
import glob, json, os, sys

root, out, build = sys.argv[1], sys.argv[2], sys.argv[3]


def same_file(name, source):
    """gcov names a source as it was compiled: absolute, or relative to the
    build directory (a build inside the source tree)."""
    return any(os.path.realpath(os.path.join(base, name)) == os.path.realpath(source) for base in (build, root))


def short(name):
    """The function's qualified name, without its return type and parameters."""
    name = name.replace('(anonymous namespace)::', '').split('::{lambda')[0].replace('[abi:cxx11]', '')
    depth, word = 0, 0
    for i, c in enumerate(name):
        if c == '<':
            depth += 1
        elif c == '>':
            depth -= 1
        elif c == ' ' and depth == 0:
            word = i + 1
        elif c == '(' and depth == 0 and i > word:
            return name[word:i]
    return name[word:]


total_lines = total_reached = 0
rows, details = [], []
for source in sorted(glob.glob(os.path.join(root, 'comm', 'Gprs*.cpp'))):
    name = os.path.basename(source)
    counts, functions = {}, []
    for document in filter(None, open(os.path.join(out, name + '.json')).read().splitlines()):
        for entry in json.loads(document)['files']:
            if not same_file(entry['file'], source):
                continue
            for line in entry['lines']:
                counts[line['line_number']] = counts.get(line['line_number'], 0) + line['count']
            functions += entry['functions']
    reached = sum(1 for c in counts.values() if c > 0)
    rows.append((name, reached * 100.0 / len(counts) if counts else None, reached, len(counts)))
    total_lines += len(counts)
    total_reached += reached

    def owner(n):
        inside = [f for f in functions if f['start_line'] <= n <= f['end_line']]
        if not inside:
            return 'file scope'
        f = min(inside, key=lambda f: f['end_line'] - f['start_line'])
        return short(f.get('demangled_name', f['name']))

    # Runs of unreached lines, each within one function.
    spans, run = {}, None
    for n in sorted(counts):
        function = owner(n)
        if counts[n] == 0 and run and run[0] == function:
            run[2] = n
            continue
        if run:
            spans.setdefault(run[0], []).append((run[1], run[2]))
        run = [function, n, n] if counts[n] == 0 else None
    if run:
        spans.setdefault(run[0], []).append((run[1], run[2]))
    if spans:
        details.append(f'\n{name}: unreached lines')
        for function, ranges in sorted(spans.items(), key=lambda item: item[1][0][0]):
            text = ', '.join(f'{a}' if a == b else f'{a}-{b}' for a, b in ranges)
            details.append(f'  {function}: {text}')

print('line coverage of comm/Gprs*.cpp by the default seeded run')
for name, percent, reached, lines in rows:
    shown = 'no lines' if percent is None else f'{percent:5.1f}%  {reached:4}/{lines}'
    print(f'  {name:26} {shown}')
if total_lines:
    print(f'  {"total":26} {total_reached * 100.0 / total_lines:5.1f}%  {total_reached:4}/{total_lines}')
print('\n'.join(details))
EOF
