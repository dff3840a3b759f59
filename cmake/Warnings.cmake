# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Compiler warnings for every target of ours: the application, its libraries, the tests, the
# tools and the benchmarks. Qt, QCoro, nlohmann_json and libharu come in as imported targets (or,
# for libharu, as a SYSTEM include folder), so their headers are not judged, only our code and
# what moc and Qt's QML tools generate from it.
#
# Left out: -Wconversion/-Wsign-conversion (not yet: the code writes its narrowing out, as in
# int(utf8.size()), and the libraries and tests built with them so far gave no report, but the
# whole tree, with the C++ that qmlcachegen generates from the pages, has not been checked);
# -Wold-style-cast (style, not faults); -Wzero-as-null-pointer-constant (g++ 12 reports it at the
# closing brace of every coroutine, inside the frame code it generates); -Wnull-dereference and
# -Wuseless-cast (what they report changes with the optimiser's inlining and with which integer
# types are the same on a platform: a CI error must not hang on either).
#
# BENCH_WARNINGS_AS_ERRORS makes each of them an error. ./test.sh, scripts/test-sanitized.sh and the
# Windows check turn it on, so a new warning fails CI; ./run.sh turns it off, so an operator whose
# newer compiler knows a new warning still gets a bench.
option(BENCH_WARNINGS_AS_ERRORS "Treat compiler warnings in the project's own code as errors" OFF)

if(MSVC)
  set(BENCH_WARNING_FLAGS /W4)
else()
  set(BENCH_WARNING_FLAGS
      -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
      -Wcast-qual -Wunused -Wformat=2 -Wimplicit-fallthrough -Wextra-semi)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND BENCH_WARNING_FLAGS -Wduplicated-cond -Wlogical-op)
  endif()
endif()

function(bench_enable_warnings target)
  target_compile_options(${target} PRIVATE ${BENCH_WARNING_FLAGS})
  set_property(TARGET ${target} PROPERTY COMPILE_WARNING_AS_ERROR ${BENCH_WARNINGS_AS_ERRORS})
  # The C++ that qmlcachegen writes for the pages' bindings declares, in each lambda, names
  # the enclosing function already has (Qt 6.4's generator, not our code): -Wshadow is left
  # out for those files only.
  if(NOT MSVC)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "/\\.rcc/qmlcache/[^/]*\\.cpp$")
    if(sources)
      set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
          PROPERTIES COMPILE_OPTIONS -Wno-shadow)
    endif()
  endif()
endfunction()

# bench_enable_warnings for every target that compiles code, defined in `dir` or below it
# (including the ones Qt's CMake functions add for our QML module). The top-level CMakeLists
# calls it once, deferred to its end, so a new target anywhere needs no line of its own.
function(bench_enable_warnings_below dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      bench_enable_warnings(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    bench_enable_warnings_below(${subdir})
  endforeach()
endfunction()
