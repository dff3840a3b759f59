#!/usr/bin/env bash
# Builds the Windows prefix from Debian's own source packages (bookworm): qt6-base 6.4.2
# (qtbase only: Core, Gui, Network, Concurrent, Test, OpenGL, Xml, the windows/offscreen/minimal
# platform plugins), sqlite3 (a static libsqlite3.a), libharu (libhpdf.dll, zlib linked in, no
# PNG) and nlohmann-json3 (headers and CMake package), for x86_64-w64-mingw32.
#
#   scripts/windows/build-prefix.sh <folder>   ->  <folder>/qt6-mingw64 (the prefix)
#
# Called by prefix.sh when no BENCH_MINGW_QT tarball is given. qtbase takes about 50 minutes on
# two cores; the sources and build folders stay in <folder>/src and <folder>/build, so a run cut
# short goes on where it stopped. Needs deb.debian.org (deb-src) and the packages of
# packages.txt and packages-source-build.txt. Debian's QtQml/QtQuick and QCoro are not built:
# the Windows prefix has none.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
top="$(mkdir -p "$1" && cd "$1" && pwd)"
prefix="$top/qt6-mingw64"
sources="$top/src"
builds="$top/build"
jobs="${BENCH_JOBS:-$(nproc)}"
triplet=x86_64-w64-mingw32
toolchain="$here/mingw-w64-posix.cmake"

"$root/scripts/install-packages.sh" scripts/windows/packages.txt
"$root/scripts/install-packages.sh" scripts/windows/packages-source-build.txt
mkdir -p "$sources" "$builds" "$prefix"

# apt-get source through a list of its own: the machine's sources need no deb-src line.
apt_dir="$top/apt"
mkdir -p "$apt_dir/lists/partial"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
  -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=$(id -un)")
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get -q "${apt_opts[@]}" update

# Unpacks a source package into $sources/<name>; echoes the folder. Debian's patches are applied
# when the package's debian tarball can be had (dpkg-source); otherwise the upstream tarball
# alone is used (libharu's debian tarball is missing from the mirror; its patches only touch
# the Debian build).
fetch() { # source-package folder-name
  local package=$1 name=$2 folder="$sources/$2"
  if [ -f "$folder/.unpacked" ]; then echo "$folder"; return; fi
  rm -rf "$folder"
  (cd "$sources" && apt-get "${apt_opts[@]}" source --download-only "$package" >&2) || true
  local dsc
  dsc="$(ls "$sources"/"${package}"_*.dsc 2>/dev/null | head -n 1 || true)"
  if [ -n "$dsc" ] && (cd "$sources" && dpkg-source --no-check -x "$dsc" "$folder" >&2); then
    :
  else
    local orig
    orig="$(ls "$sources"/"${package}"_*.orig.tar.* | grep -v -e '\.asc$' -e 'orig-' | head -n 1)"
    [ -n "$orig" ] || { echo "build-prefix: no source of $package could be downloaded" >&2; exit 1; }
    mkdir -p "$folder"
    tar -xf "$orig" -C "$folder" --strip-components=1
  fi
  touch "$folder/.unpacked"
  echo "$folder"
}

cross_cmake=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix")

# nlohmann-json: headers and the CMake package only.
if [ ! -f "$prefix/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]; then
  src="$(fetch nlohmann-json3 nlohmann-json3)"
  cmake -S "$src" -B "$builds/nlohmann-json" "${cross_cmake[@]}" -DJSON_BuildTests=OFF -DJSON_Install=ON \
    -DCMAKE_INSTALL_DATADIR=share
  cmake --build "$builds/nlohmann-json" -j "$jobs"
  cmake --install "$builds/nlohmann-json"
fi

# SQLite: the amalgamation is generated on this machine (tclsh), then compiled for Windows
# into a static library, so the program needs no sqlite3.dll.
if [ ! -f "$prefix/lib/libsqlite3.a" ]; then
  src="$(fetch sqlite3 sqlite3)"
  gen="$builds/sqlite3"
  mkdir -p "$gen"
  (cd "$gen" && "$src/configure" --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
  "$triplet-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_JSON1 \
    -DSQLITE_ENABLE_COLUMN_METADATA -c "$gen/sqlite3.c" -o "$gen/sqlite3.o"
  rm -f "$gen/libsqlite3.a"
  "$triplet-gcc-ar-posix" rcs "$gen/libsqlite3.a" "$gen/sqlite3.o"
  install -D -m 644 "$gen/libsqlite3.a" "$prefix/lib/libsqlite3.a"
  install -D -m 644 "$gen/sqlite3.h" "$prefix/include/sqlite3.h"
  install -D -m 644 "$src/src/sqlite3ext.h" "$prefix/include/sqlite3ext.h"
fi

# libharu 2.3.0: libhpdf.dll with zlib (libz-mingw-w64-dev) linked in; no PNG support.
if [ ! -f "$prefix/bin/libhpdf.dll" ]; then
  src="$(fetch libharu libharu)"
  cmake -S "$src" -B "$builds/libharu" "${cross_cmake[@]}" \
    -DLIBHPDF_SHARED=ON -DLIBHPDF_STATIC=OFF -DLIBHPDF_EXAMPLES=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON \
    -DZLIB_INCLUDE_DIR=/usr/$triplet/include -DZLIB_LIBRARY=/usr/$triplet/lib/libz.a
  cmake --build "$builds/libharu" -j "$jobs"
  cmake --install "$builds/libharu"
fi

# qtbase 6.4.2 (Debian's +dfsg tarball). Host tools (moc, rcc, uic, syncqt) come from Debian's
# native Qt of the same version. tabletevent off: the +dfsg tarball lacks src/3rdparty/wintab.
# direct2d stays on (off breaks the link of qwindows.dll). Bundled third-party libraries, so
# nothing but the MinGW runtime is needed beside the DLLs.
if [ ! -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  src="$(fetch qt6-base qt6-base)"
  start=$SECONDS
  cmake -S "$src" -B "$builds/qtbase" "${cross_cmake[@]}" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=ON \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_widgets=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_openssl=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_textmarkdownreader=OFF
  cmake --build "$builds/qtbase" -j "$jobs"
  cmake --install "$builds/qtbase"
  echo "qtbase built and installed in $(((SECONDS - start) / 60)) minutes"
fi
echo "Windows prefix ready: $prefix"
