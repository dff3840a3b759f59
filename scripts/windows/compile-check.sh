#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Builds the whole project for 64-bit Windows with MinGW-w64 against the Windows Qt prefix
# (prefix.sh; BENCH_MINGW_QT=<tar.xz> unpacks a prebuilt one): the program dellivorn-bench.exe
# with its pages, every library of src/, the Windows fake adb and the test programs that
# wine-tests.sh runs (tests/windows/CMakeLists.txt). Any compiler error or warning fails it.
#   BENCH_WIN_BUILD  build folder (default build-mingw/ in the repository)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BENCH_WIN_BUILD:-$root/build-mingw}"

prefix="$("$here/prefix.sh" | tail -n 1)"
# libpq for the central store, beside the Qt prefix (prefix.sh unpacks it).
libpq="$(dirname "$prefix")/libpq-mingw64"

# The windows preset's settings where they apply (Release, no POSIX tests); the compiler is
# MinGW-w64's g++ through Qt's toolchain file, the host tools are Debian's Qt of the same version.
# shellcheck source=../ccache-env.sh
source "$root/scripts/ccache-env.sh"
cmake -S "$root" -B "$build" -G Ninja "${ccache_launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/mingw-w64-posix.cmake" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$prefix;$libpq" \
  -DCMAKE_FIND_ROOT_PATH="$prefix;$libpq" \
  -DPostgreSQL_ROOT="$libpq" \
  -DBENCH_BUILD_TESTS=OFF -DBENCH_WINDOWS_TESTS=ON \
  -DBENCH_WARNINGS_AS_ERRORS=ON >/dev/null
# -k 0: every failing file is reported, not only the first.
cmake --build "$build" -- -k 0
echo "compile-check: the program, every source of src/ and the Windows tests built for x86_64-w64-mingw32"
