# cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> -P InstallSmoke.cmake
#
# 1. "cmake --install" into a fresh prefix; the desktop entry and the icons are there.
# 2. The installed program, started from an unrelated folder with no adb on the search path,
#    stays up for a few seconds and reports no QML error; then it is ended.
cmake_minimum_required(VERSION 3.25)

function(fail message)
  file(REMOVE_RECURSE "${elsewhere}")
  message(FATAL_ERROR "install smoke: ${message}")
endfunction()

set(prefix "${WORK_DIR}/prefix")
set(no_adb "${WORK_DIR}/no-adb")
# The working folder lies outside the source and build trees.
set(tmp "$ENV{TMPDIR}")
if(NOT tmp)
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 8 tag)
set(elsewhere "${tmp}/dellivorn-install-smoke-${tag}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${prefix}" "${elsewhere}" "${no_adb}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}):\n${out}")
endif()

set(program "${prefix}/bin/dellivorn-bench")
set(expected
    "${program}"
    "${prefix}/share/applications/dellivorn-bench.desktop"
    "${prefix}/share/icons/hicolor/scalable/apps/dellivorn-bench.svg"
    "${prefix}/share/doc/dellivorn-bench/fonts/LICENSE-Apache-2.0.txt")
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected "${prefix}/share/icons/hicolor/${size}x${size}/apps/dellivorn-bench.png")
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${file}")
    fail("not installed: ${file}")
  endif()
endforeach()

# The desktop entry starts the installed program by name and names the installed icon.
file(STRINGS "${prefix}/share/applications/dellivorn-bench.desktop" entry)
foreach(wanted "Type=Application" "Exec=dellivorn-bench" "Icon=dellivorn-bench")
  if(NOT wanted IN_LIST entry)
    fail("desktop entry lacks \"${wanted}\"")
  endif()
endforeach()
find_program(desktop_file_validate desktop-file-validate)
if(desktop_file_validate)
  execute_process(COMMAND "${desktop_file_validate}" "${prefix}/share/applications/dellivorn-bench.desktop"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    fail("desktop-file-validate:\n${out}")
  endif()
endif()

# Start it. An absent adb is fine: the home page reports it on the console and goes on.
# The timeout ends the program; ending any sooner means it did not start.
set(ENV{PATH} "${no_adb}")
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${program}"
    WORKING_DIRECTORY "${elsewhere}"
    TIMEOUT 4
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc MATCHES "timeout")
  fail("the installed program ended by itself (${rc}) instead of staying up:\n${out}")
endif()
# QML load failures name the file (qrc:/Dellivorn/..., file:...) or a missing module.
if(out MATCHES "qrc:/|file:/|is not installed|QQmlApplicationEngine failed|plugin cannot be loaded|Could not find the Qt platform plugin")
  fail("the installed program reported a load error:\n${out}")
endif()
message(STATUS "install smoke: console output:\n${out}")
file(REMOVE_RECURSE "${elsewhere}" "${WORK_DIR}")
