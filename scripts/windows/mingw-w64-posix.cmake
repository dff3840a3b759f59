# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# 64-bit Windows with Debian's MinGW-w64 cross compilers. The -posix variants: Qt's
# threading on MinGW needs the posix thread model (winpthreads), not win32.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BENCH_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BENCH_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BENCH_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BENCH_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${BENCH_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${BENCH_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the target sysroot and the prefixes given in
# CMAKE_PREFIX_PATH/CMAKE_FIND_ROOT_PATH; programs (moc, rcc) from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${BENCH_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
