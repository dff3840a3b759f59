#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds (a compiler warning fails the build), and runs the whole test
# suite headless.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
BENCH_WARNINGS_AS_ERRORS=ON "$here/scripts/build.sh"
cd "$here/build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --timeout 600 "$@"
