#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Prepares the Windows prefix (Qt 6.4.2 with QtQml/QtQuick, Controls, Dialogs, Layouts,
# QuickTest and Qt5Compat.GraphicalEffects, QCoro, SQLite, libharu, nlohmann-json built for
# x86_64-w64-mingw32) in the cache and prints its path as the last line.
#
#   BENCH_MINGW_QT=<qt6-mingw64.tar.xz>  unpack this prebuilt prefix (top folder qt6-mingw64/)
#   (unset)                              build it from Debian's source packages and the tarballs
#                                        of ../shared/win-cross/sources (build-prefix.sh; about two
#                                        hours on 2 cores, once)
#   BENCH_CACHE_DIR                      the cache (default ~/.cache/dellivorn-bench)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cache="${BENCH_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/dellivorn-bench}"

"$root/scripts/install-packages.sh" scripts/windows/packages.txt >&2

if [ -n "${BENCH_MINGW_QT:-}" ]; then
  tarball="$(realpath "$BENCH_MINGW_QT")"
  [ -f "$tarball" ] || { echo "BENCH_MINGW_QT: no such file: $BENCH_MINGW_QT" >&2; exit 1; }
  # One unpacked copy per tarball content: a different tarball never reuses an old prefix.
  sum="$(sha256sum "$tarball" | cut -c1-16)"
  top="$cache/prebuilt-$sum"
  prefix="$top/qt6-mingw64"
  if [ ! -f "$top/complete" ]; then
    echo "Unpacking $tarball into $top" >&2
    rm -rf "$top"
    mkdir -p "$top"
    tar -xJf "$tarball" -C "$top"
    [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ] || {
      echo "$tarball holds no qt6-mingw64/ Qt prefix" >&2; exit 1; }
    # The program's pages need Qt Quick and QCoro from the prefix (an older tarball had qtbase only).
    for package in Qt6Quick/Qt6QuickConfig.cmake Qt6QuickTest/Qt6QuickTestConfig.cmake QCoro6Core/QCoro6CoreConfig.cmake; do
      [ -f "$prefix/lib/cmake/$package" ] || {
        echo "$tarball lacks lib/cmake/$package (Qt Quick, QuickTest and QCoro are needed)" >&2; exit 1; }
    done
    touch "$top/complete"
  fi
else
  prefix="$cache/source-build/qt6-mingw64"
  # (The mark names what is built: a prefix of qtbase alone, from before the pages were built
  # for Windows, is completed by build-prefix.sh, which skips the parts it has.)
  if [ ! -f "$cache/source-build/complete-with-quick" ]; then
    "$here/build-prefix.sh" "$cache/source-build" >&2
    touch "$cache/source-build/complete-with-quick"
  fi
fi
# libpq 15 with OpenSSL 3 for the central store (libpq.dll, libssl-3-x64.dll,
# libcrypto-3-x64.dll), unpacked beside the Qt prefix as libpq-mingw64/ (compile-check.sh finds
# it there). BENCH_MINGW_LIBPQ names the tarball; by default ../shared/win-cross's. Without one,
# its README says how it is built from Debian's postgresql-15 and openssl source packages.
libpq_tarball="${BENCH_MINGW_LIBPQ:-$root/../shared/win-cross/libpq-mingw64.tar.xz}"
libpq="$(dirname "$prefix")/libpq-mingw64"
if [ ! -f "$libpq/complete" ]; then
  [ -f "$libpq_tarball" ] || {
    echo "No libpq for Windows: $libpq_tarball is missing (set BENCH_MINGW_LIBPQ)" >&2; exit 1; }
  echo "Unpacking $libpq_tarball beside the Qt prefix" >&2
  rm -rf "$libpq"
  tar -xJf "$libpq_tarball" -C "$(dirname "$prefix")"
  [ -f "$libpq/include/libpq-fe.h" ] && [ -f "$libpq/bin/libpq.dll" ] || {
    echo "$libpq_tarball holds no libpq-mingw64/ with include/libpq-fe.h and bin/libpq.dll" >&2; exit 1; }
  touch "$libpq/complete"
fi
echo "$prefix"
