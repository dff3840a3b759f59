#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Installs the missing packages, then configures (the "linux" preset of CMakePresets.json:
# Ninja, RelWithDebInfo) and builds into build/.
#   BENCH_WARNINGS_AS_ERRORS=ON  a compiler warning fails the build (./test.sh sets it; default OFF)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-packages.sh"
cd "$here"
cmake --preset linux -DBENCH_WARNINGS_AS_ERRORS="${BENCH_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build
