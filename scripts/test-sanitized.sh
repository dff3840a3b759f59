#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Builds the whole project with AddressSanitizer + UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole test suite headless. Any sanitizer report, or any compiler
# warning, fails the run.
# Configured as scripts/build.sh configures build/, through ccache (ccache-env.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-packages.sh"
# shellcheck source=ccache-env.sh
source "$here/scripts/ccache-env.sh"

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here" -B "$here/build-asan" -G Ninja "${ccache_launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBENCH_WARNINGS_AS_ERRORS=ON \
  "-DCMAKE_CXX_FLAGS=$flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$here/build-asan"

cd "$here/build-asan"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/scripts/lsan-suppressions.txt:print_suppressions=0}"
ctest --output-on-failure --timeout 900 "$@"
