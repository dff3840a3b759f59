#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Installs the missing packages, then configures (the "linux" preset of CMakePresets.json:
# Ninja, RelWithDebInfo) and builds into build/, through ccache (ccache-env.sh).
#   BENCH_WARNINGS_AS_ERRORS=ON  a compiler warning fails the build (./test.sh sets it; default OFF)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-packages.sh"
# shellcheck source=ccache-env.sh
source "$here/scripts/ccache-env.sh"
cd "$here"
cmake --preset linux "${ccache_launcher[@]}" -DBENCH_WARNINGS_AS_ERRORS="${BENCH_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build
