#!/usr/bin/env bash
# Compiles every source file of src/ for 64-bit Windows with MinGW-w64 against the Windows Qt
# prefix (prefix.sh; BENCH_MINGW_QT=<tar.xz> unpacks a prebuilt one), and builds the Windows
# fake adb and the test programs that wine-tests.sh runs. Any compiler error or warning fails it.
#
# QtQml, QtQuick and QCoro come as headers from Debian's Linux packages of the same versions:
# the QML-facing sources are compiled against them but not linked (an approximation).
#   BENCH_WIN_BUILD  build folder (default build-mingw/ in the repository)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cache="${BENCH_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/dellivorn-bench}"
build="${BENCH_WIN_BUILD:-$root/build-mingw}"

prefix="$("$here/prefix.sh" | tail -n 1)"

# Only the modules the prefix lacks, so no Linux QtCore/QtGui header can be picked up.
want_version() { # package version
  local have
  have="$(dpkg-query -W -f='${Version}' "$1")"
  case "$have" in "$2"*) ;; *)
    echo "compile-check: $1 is $have; the Windows prefix is $2 (headers would not match)" >&2
    exit 1 ;;
  esac
}
want_version qt6-declarative-dev 6.4.2
want_version qcoro-qt6-dev 0.8.0
headers="$cache/linux-headers"
rm -rf "$headers"
mkdir -p "$headers/qt6"
for module in QtQml QtQmlModels QtQmlIntegration QtQuick QtQuickControls2 QtQuickTest; do
  ln -s "/usr/include/x86_64-linux-gnu/qt6/$module" "$headers/qt6/$module"
done
ln -s /usr/include/qcoro6 "$headers/qcoro6"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/mingw-w64-posix.cmake" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DBENCH_LINUX_HEADERS="$headers" -DBENCH_WARNINGS_AS_ERRORS=ON >/dev/null
# -k 0: every failing file is reported, not only the first.
cmake --build "$build" -- -k 0
echo "compile-check: every source of src/ and the Windows tests compiled for x86_64-w64-mingw32"
