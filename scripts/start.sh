#!/usr/bin/env bash
# Builds the viewer (release build in build/release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVROL_TESTS=OFF >/dev/null
cmake --build build/release --target tavrolviewer
exec build/release/bin/tavrolviewer "$@"
