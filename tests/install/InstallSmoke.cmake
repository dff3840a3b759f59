# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> -DFAKE_ADB_DIR=<fake adb folder>
#       -P InstallSmoke.cmake
#
# 1. "cmake --install" into a fresh prefix; the desktop entry, its starter, the icons and the
#    documents are there, and the desktop entry is valid.
# 2. The command of the desktop entry's Exec line, run from an unrelated folder with a scratch
#    HOME, starts the bench in "$HOME/Dellivorn Bench" (made by it): one phone of the fake adb
#    completes its run, and its results file and the database land there, none in the folder
#    it was started from. The program stays up and reports no QML error; then it is ended.
# 3. The installed program run directly (as from a terminal) writes below the folder it was
#    started from, as before.
cmake_minimum_required(VERSION 3.25)

set(prefix "${WORK_DIR}/prefix")
set(home "${WORK_DIR}/home")
# The folders it is started from lie outside the source and build trees.
set(tmp "$ENV{TMPDIR}")
if(NOT tmp)
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 8 tag)
set(elsewhere "${tmp}/dellivorn-install-smoke-${tag}")
set(from_menu "${elsewhere}/menu")
set(from_terminal "${elsewhere}/terminal")

function(fail message)
  file(REMOVE_RECURSE "${elsewhere}")
  message(FATAL_ERROR "install smoke: ${message}")
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${prefix}" "${home}" "${from_menu}" "${from_terminal}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}):\n${out}")
endif()

set(program "${prefix}/bin/dellivorn-bench")
set(entry_file "${prefix}/share/applications/dellivorn-bench.desktop")
set(expected
    "${program}"
    "${entry_file}"
    "${prefix}/share/icons/hicolor/scalable/apps/dellivorn-bench.svg"
    "${prefix}/share/doc/dellivorn-bench/copyright"
    "${prefix}/share/doc/dellivorn-bench/changelog.Debian.gz"
    "${prefix}/share/man/man1/dellivorn-bench.1.gz"
    "${prefix}/share/doc/dellivorn-bench/fonts/LICENSE-Apache-2.0.txt")
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected "${prefix}/share/icons/hicolor/${size}x${size}/apps/dellivorn-bench.png")
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${file}")
    fail("not installed: ${file}")
  endif()
endforeach()

file(STRINGS "${entry_file}" entry)
foreach(wanted "Type=Application" "Icon=dellivorn-bench")
  if(NOT wanted IN_LIST entry)
    fail("desktop entry lacks \"${wanted}\"")
  endif()
endforeach()
find_program(desktop_file_validate desktop-file-validate)
if(desktop_file_validate)
  execute_process(COMMAND "${desktop_file_validate}" "${entry_file}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    fail("desktop-file-validate (${rc}):\n${out}")
  endif()
endif()

# The Exec line as a desktop launcher reads it: the value's escapes (\s \n \t \r \\), then
# the arguments, separated by blanks, each whole or double-quoted with \" \` \$ \\ inside,
# %% standing for %.
function(desktop_exec_arguments value out_var)
  set(unescaped "")
  string(LENGTH "${value}" length)
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${value}" ${i} 1 c)
    math(EXPR i "${i} + 1")
    if(c STREQUAL "\\" AND i LESS length)
      string(SUBSTRING "${value}" ${i} 1 c)
      math(EXPR i "${i} + 1")
      if(c STREQUAL "s")
        set(c " ")
      elseif(c STREQUAL "n")
        set(c "\n")
      elseif(c STREQUAL "t")
        set(c "\t")
      elseif(c STREQUAL "r")
        set(c "\r")
      elseif(NOT c STREQUAL "\\")
        fail("Exec= has an unknown escape \\${c}")
      endif()
    endif()
    string(APPEND unescaped "${c}")
  endwhile()

  set(arguments "")
  set(current "")
  set(has_current FALSE)
  set(quoted FALSE)
  string(LENGTH "${unescaped}" length)
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${unescaped}" ${i} 1 c)
    math(EXPR i "${i} + 1")
    if(quoted)
      if(c STREQUAL "\"")
        set(quoted FALSE)
        continue()
      elseif(c STREQUAL "\\" AND i LESS length)
        string(SUBSTRING "${unescaped}" ${i} 1 c)
        math(EXPR i "${i} + 1")
      endif()
    elseif(c STREQUAL "\"")
      set(quoted TRUE)
      set(has_current TRUE)
      continue()
    elseif(c STREQUAL " ")
      if(has_current)
        list(APPEND arguments "${current}")
      endif()
      set(current "")
      set(has_current FALSE)
      continue()
    elseif(c STREQUAL "%")
      # %% is a percent sign; any other field code would hand the bench arguments.
      string(SUBSTRING "${unescaped}" ${i} 1 c)
      math(EXPR i "${i} + 1")
      if(NOT c STREQUAL "%")
        fail("Exec= has the field code %${c}; the bench takes no arguments")
      endif()
    endif()
    string(APPEND current "${c}")
    set(has_current TRUE)
  endwhile()
  if(quoted)
    fail("Exec= has an unclosed quote")
  endif()
  if(has_current)
    list(APPEND arguments "${current}")
  endif()
  set(${out_var} "${arguments}" PARENT_SCOPE)
endfunction()

set(exec_value "")
foreach(line IN LISTS entry)
  if(line MATCHES "^Exec=(.*)$")
    set(exec_value "${CMAKE_MATCH_1}")
  endif()
endforeach()
desktop_exec_arguments("${exec_value}" menu_command)
list(GET menu_command 0 menu_program)
if(NOT IS_ABSOLUTE "${menu_program}" OR NOT EXISTS "${menu_program}")
  fail("Exec= names no installed program: ${exec_value}")
endif()

# One phone of the fake adb: it answers no probe and has no companion app (so the install
# fails), and its log holds a whole test run. One scenario folder per run.
function(write_scenario folder)
  file(MAKE_DIRECTORY "${folder}/logcat")
  file(WRITE "${folder}/devices.txt" "List of devices attached\nSMOKE01\tdevice\n\n")
  set(log "01-01 10:00:00.000  1  1 I flutter : dado_hojo\n")
  foreach(check RANGE 1 20)
    string(APPEND log "01-01 10:00:01.000  1  1 I flutter : 0472540764@dellivorn: {\"check${check}\":1}\n")
  endforeach()
  file(WRITE "${folder}/logcat/SMOKE01.log" "${log}")
endfunction()

# A scratch home, so nothing of the real one is read or written (Qt's caches included).
set(ENV{HOME} "${home}")
foreach(variable XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME)
  unset(ENV{${variable}})
endforeach()
set(ENV{PATH} "${FAKE_ADB_DIR}:/usr/bin:/bin")
set(ENV{QT_QPA_PLATFORM} offscreen)

# Runs a command from a folder for 30 s, then stops it with SIGTERM, as a desktop session
# would (the bench then ends its adb clients); ending any sooner means it did not start.
# QML load failures name the file (qrc:/Dellivorn/..., file:...) or a missing module.
function(run_bench label folder)
  set(scenario "${WORK_DIR}/scenario-${label}")
  write_scenario("${scenario}")
  set(ENV{FAKE_ADB_SCENARIO} "${scenario}")
  execute_process(COMMAND timeout -k 10 30 ${ARGN}
      WORKING_DIRECTORY "${folder}"
      TIMEOUT 90
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # Should anything of the fake adb outlive the bench, it ends on these.
  file(WRITE "${scenario}/track.stop" "")
  file(WRITE "${scenario}/logcat.stop" "")
  if(NOT rc EQUAL 124)
    fail("${label}: the installed program ended by itself (${rc}) instead of staying up:\n${out}")
  endif()
  if(out MATCHES "qrc:/|file:/|is not installed|QQmlApplicationEngine failed|plugin cannot be loaded|Could not find the Qt platform plugin")
    fail("${label}: the installed program reported a load error:\n${out}")
  endif()
  message(STATUS "install smoke: ${label}: console output:\n${out}")
endfunction()

function(check_writes label folder)
  foreach(file "logcat_results_SMOKE01.json" "databases/new_databasev2.db")
    if(NOT EXISTS "${folder}/${file}")
      fail("${label}: ${file} is not in ${folder}")
    endif()
  endforeach()
endfunction()

set(bench_folder "${home}/Dellivorn Bench")
run_bench(menu "${from_menu}" ${menu_command})
check_writes("from the menu" "${bench_folder}")
file(GLOB left_behind "${from_menu}/*")
if(left_behind)
  fail("from the menu: written into the folder it was started from: ${left_behind}")
endif()

file(REMOVE_RECURSE "${bench_folder}")
run_bench(terminal "${from_terminal}" "${program}")
check_writes("from a terminal" "${from_terminal}")
if(EXISTS "${bench_folder}")
  fail("from a terminal: the bench's menu folder was made")
endif()

# The fake adb's leftovers (if any) have seen their stop files by now.
execute_process(COMMAND sleep 1)
file(REMOVE_RECURSE "${elsewhere}" "${WORK_DIR}")
