#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds, and starts the bench in the current directory.
#   ./run.sh           the bench on the phones that adb sees
#   ./run.sh --demo N  the bench on N simulated phones (default 4), no real phone needed
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# A newer compiler's new warning must not keep an operator from the bench.
BENCH_WARNINGS_AS_ERRORS=OFF "$here/scripts/build.sh"
if [ "${1:-}" = "--demo" ]; then
  exec "$here/scripts/demo.sh" "${2:-4}"
fi
exec "$here/build/dellivorn-bench"
