# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# x64-windows, except that SQLite is linked into the program: there is no sqlite3.dll to go
# missing, so the Windows loader can never stop start-up with its error dialog.
set(VCPKG_TARGET_ARCHITECTURE x64)
set(VCPKG_CRT_LINKAGE dynamic)
set(VCPKG_LIBRARY_LINKAGE dynamic)
if(PORT STREQUAL "sqlite3")
  set(VCPKG_LIBRARY_LINKAGE static)
endif()
