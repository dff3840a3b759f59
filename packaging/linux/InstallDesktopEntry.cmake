# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Run at install time (from cmake_install.cmake): writes the desktop entry with the absolute
# path of the menu starter under the prefix being installed to, which is only known now
# ("cmake --install --prefix", or /usr while CPack stages the Debian package in DESTDIR).
#
# In: BENCH_DESKTOP_TEMPLATE, BENCH_DESKTOP_OUT (a scratch file), BENCH_MENU_STARTER
# (relative to the prefix), BENCH_APPLICATIONS_DIR (relative to the prefix).

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(starter "${prefix}/${BENCH_MENU_STARTER}")

# An Exec argument with a reserved character is double-quoted, with ", `, $ and \ escaped;
# then the value as a whole escapes its backslashes once more (desktop entry rules).
# A % would start a field code.
string(REPLACE "%" "%%" starter_text "${starter}")
set(BENCH_MENU_EXEC "${starter_text}")
if(starter MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" quoted "${starter_text}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(BENCH_MENU_EXEC "\"${quoted}\"")
endif()

configure_file("${BENCH_DESKTOP_TEMPLATE}" "${BENCH_DESKTOP_OUT}" @ONLY)
file(INSTALL DESTINATION "${prefix}/${BENCH_APPLICATIONS_DIR}" TYPE FILE FILES "${BENCH_DESKTOP_OUT}")
