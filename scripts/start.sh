#!/usr/bin/env bash
# Builds the viewer (release build in build/release) and starts it. The
# first build compiles the whole program (a few minutes, see README); later
# ones only what changed. TAVROL_JOBS caps the build's parallel jobs
# (scripts/jobs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/setup.sh
if [[ ! -x build/release/bin/tavrolviewer ]]; then
  echo "start: the first build compiles the whole program, a few minutes with $jobs jobs" \
    "(TAVROL_JOBS caps them); later starts build only what changed."
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVROL_TESTS=OFF >/dev/null
cmake --build build/release --target tavrolviewer -j "$jobs"
exec build/release/bin/tavrolviewer "$@"
