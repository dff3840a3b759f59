#!/usr/bin/env bash
# Installs the missing packages, then configures (the "linux" preset of CMakePresets.json:
# Ninja, RelWithDebInfo) and builds into build/.
#   BENCH_WARNINGS_AS_ERRORS=ON  a compiler warning fails the build (./test.sh sets it; default OFF)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-packages.sh"
cd "$here"
cmake --preset linux -DBENCH_WARNINGS_AS_ERRORS="${BENCH_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build
