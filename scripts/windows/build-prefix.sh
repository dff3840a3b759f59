#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Builds the Windows prefix for x86_64-w64-mingw32, the same one as the prebuilt
# ../shared/win-cross/qt6-mingw64.tar.xz:
# - from Debian's own source packages (bookworm): qt6-base 6.4.2 (qtbase: Core, Gui, Network,
#   Concurrent, Test, OpenGL, Xml, the windows/offscreen/minimal platform plugins), sqlite3 (a
#   static libsqlite3.a), libharu (libhpdf.dll, zlib linked in, no PNG) and nlohmann-json3
#   (headers and CMake package);
# - from the source tarballs and patches in ../shared/win-cross/sources (BENCH_WIN_SOURCES), each
#   checked against its SHA256SUMS: qtshadertools, qtdeclarative (QtQml, QtQuick, Controls with
#   the Basic and Material styles, Dialogs, Layouts, QuickTest) and qt5compat (only
#   Qt5Compat.GraphicalEffects) 6.4.2, and QCoro 0.8.0 (QCoro6 Core).
#
#   scripts/windows/build-prefix.sh <folder>   ->  <folder>/qt6-mingw64 (the prefix)
#
# Called by prefix.sh when no BENCH_MINGW_QT tarball is given. On two cores qtbase takes about
# 50 minutes and qtdeclarative about 65; the sources and build folders stay in <folder>/src and
# <folder>/build and each finished part leaves a mark, so a run cut short goes on where it
# stopped. Needs deb.debian.org (deb-src) and the packages of packages.txt and
# packages-source-build.txt.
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
tarballs="${BENCH_WIN_SOURCES:-$root/../shared/win-cross/sources}"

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
# The Qt modules above qtbase and QCoro, from the tarballs beside the repository (cut from
# the upstream release tags; Debian's source tarballs of them are not reachable here), built
# with Qt's toolchain file over the MinGW one and Debian's native Qt 6.4.2 as host tools
# (qsb, qmlcachegen, qmltyperegistrar, qmlimportscanner).
[ -d "$tarballs" ] || { echo "build-prefix: no source tarballs in $tarballs (BENCH_WIN_SOURCES)" >&2; exit 1; }
(cd "$tarballs" && sha256sum --quiet -c SHA256SUMS) ||
  { echo "build-prefix: the tarballs in $tarballs do not match their SHA256SUMS" >&2; exit 1; }

# Unpacks <name>.tar.xz into $sources/<name> and applies the patches named, in order; echoes
# the folder.
unpack() { # name patch...
  local name=$1 folder="$sources/$1" patch
  shift
  if [ ! -f "$folder/.unpacked" ]; then
    rm -rf "$folder"
    mkdir -p "$folder"
    tar -xJf "$tarballs/$name.tar.xz" -C "$folder" --strip-components=1
    for patch in "$@"; do
      patch -d "$folder" -p1 --forward --batch <"$tarballs/patches/$patch" >&2
    done
    touch "$folder/.unpacked"
  fi
  echo "$folder"
}

qt_module_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix"
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_WILL_INSTALL=ON)

# Configures, builds and installs one source folder; a mark in the build folder keeps a
# finished part from being built again.
build_part() { # name source cmake-arguments...
  local name=$1 src=$2 start=$SECONDS
  shift 2
  [ -f "$builds/$name.installed" ] && return
  cmake -S "$src" -B "$builds/$name" "$@"
  cmake --build "$builds/$name" -j "$jobs"
  cmake --install "$builds/$name"
  touch "$builds/$name.installed"
  echo "$name built and installed in $(((SECONDS - start) / 60)) minutes"
}

# qtshadertools: a library for Qt5Compat.GraphicalEffects' private plugin; qsb is Debian's.
src="$(unpack qtshadertools-6.4.2)"
build_part qtshadertools "$src" "${qt_module_cmake[@]}"

# qtdeclarative: the modules an application needs (QT_DECLARATIVE_APP_SUBSET: no QmlCompiler or
# QmlDom, no qmllint plugin, no tools or test utilities, of the labs modules only
# folderlistmodel, which Qt Quick Dialogs uses), the Basic and Material styles only (6.4.2 ignores
# the style switches without the patch), Qt's own QML compiled to byte code rather than C++.
# QuickTest stays, so the page tests can run as Windows programs.
src="$(unpack qtdeclarative-6.4.2 qtdeclarative-6.4.2-styles.patch qtdeclarative-6.4.2-app-subset.patch)"
build_part qtdeclarative "$src" "${qt_module_cmake[@]}" \
  -DFEATURE_qml_debug=OFF -DFEATURE_qml_profiler=OFF -DFEATURE_qml_preview=OFF \
  -DFEATURE_quick_designer=OFF -DFEATURE_quick_particles=OFF -DFEATURE_qml_xmllistmodel=OFF \
  -DFEATURE_quickcontrols2_fusion=OFF -DFEATURE_quickcontrols2_imagine=OFF \
  -DFEATURE_quickcontrols2_universal=OFF -DFEATURE_quickcontrols2_windows=OFF \
  -DFEATURE_quickcontrols2_macos=OFF -DFEATURE_quickcontrols2_ios=OFF \
  -DQT_DECLARATIVE_APP_SUBSET=ON -DQT_QML_INTERNAL_ONLY_BYTECODE=ON

# qt5compat: Qt5Compat.GraphicalEffects alone (no Core5Compat library).
src="$(unpack qt5compat-6.4.2 qt5compat-6.4.2-graphicaleffects-only.patch)"
build_part qt5compat "$src" "${qt_module_cmake[@]}" -DQT5COMPAT_GRAPHICALEFFECTS_ONLY=ON -DQT_QML_INTERNAL_ONLY_BYTECODE=ON

# QCoro 0.8.0: QCoro6 Core (the bench awaits tasks, futures, signals and processes).
src="$(unpack qcoro-0.8.0)"
build_part qcoro "$src" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DUSE_QT_VERSION=6 -DBUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF \
  -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QTNETWORK=OFF -DQCORO_WITH_QTWEBSOCKETS=OFF \
  -DQCORO_WITH_QTQUICK=OFF -DQCORO_WITH_QML=OFF

echo "Windows prefix ready: $prefix"
