# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Copies the DLLs that Windows programs and plugins load into one folder, for installs made by a
# cross compiler, where install(... RUNTIME_DEPENDENCIES) is refused. Follows the import tables
# (the cross objdump's "DLL Name:" lines) from the given files, transitively; a DLL found in none
# of the search folders is Windows' own and stays out.
#
#   cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DFILES=<exe;dll;...> -DDIRECTORIES=<dir;...>
#         -DDESTINATION=<folder> -P DeployDlls.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required OBJDUMP FILES DIRECTORIES DESTINATION)
  if(NOT ${required})
    message(FATAL_ERROR "DeployDlls: ${required} is not set")
  endif()
endforeach()

set(queue ${FILES})
set(seen)
set(copied)
while(queue)
  list(POP_FRONT queue file)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "DeployDlls: ${OBJDUMP} cannot read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" key)
    if(key IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${key}")
    # Windows looks names up without regard to case; so does this.
    set(found)
    foreach(dir IN LISTS DIRECTORIES)
      file(GLOB candidates "${dir}/*.dll" "${dir}/*.DLL")
      foreach(candidate IN LISTS candidates)
        get_filename_component(candidate_name "${candidate}" NAME)
        string(TOLOWER "${candidate_name}" candidate_key)
        if(candidate_key STREQUAL key)
          set(found "${candidate}")
          break()
        endif()
      endforeach()
      if(found)
        break()
      endif()
    endforeach()
    if(found)
      file(COPY "${found}" DESTINATION "${DESTINATION}")
      list(APPEND copied "${name}")
      list(APPEND queue "${found}")
    endif()
  endforeach()
endwhile()
list(JOIN copied ", " copied_text)
message(STATUS "DeployDlls: ${copied_text}")
