# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Copies the QML modules that the pages import, with the modules those import in turn, from Qt's
# qml folder into the program's, for installs made by a cross compiler (where windeployqt cannot
# run). Qt's own qmlimportscanner (a host tool) names the modules and their folders; each module
# is copied without the modules nested in its folder (QtQuick/ holds QtQuick.Controls/, ...),
# which come along only when named themselves. Type descriptions (*.qmltypes: tooling only) and
# link-time files stay out.
#
#   cmake -DSCANNER=<qmlimportscanner> -DROOTS=<folder;...> -DIMPORT_PATH=<Qt's qml folder>
#         -DDESTINATION=<folder> -P DeployQml.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required SCANNER ROOTS IMPORT_PATH DESTINATION)
  if(NOT ${required})
    message(FATAL_ERROR "DeployQml: ${required} is not set")
  endif()
endforeach()

set(arguments)
foreach(root IN LISTS ROOTS)
  list(APPEND arguments -rootPath "${root}")
endforeach()
execute_process(COMMAND "${SCANNER}" ${arguments} -importPath "${IMPORT_PATH}"
    OUTPUT_VARIABLE scan RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "DeployQml: ${SCANNER} failed (${status}): ${errors}")
endif()

# Copies a module's folder: its files, and the subfolders that are not modules of their own.
function(copy_module_folder from to)
  file(GLOB entries LIST_DIRECTORIES true "${from}/*")
  foreach(entry IN LISTS entries)
    get_filename_component(name "${entry}" NAME)
    if(IS_DIRECTORY "${entry}")
      if(NOT EXISTS "${entry}/qmldir")
        copy_module_folder("${entry}" "${to}/${name}")
      endif()
    elseif(NOT name MATCHES "\\.(qmltypes|a|prl|debug)$")
      file(COPY "${entry}" DESTINATION "${to}")
    endif()
  endforeach()
endfunction()

get_filename_component(import_root "${IMPORT_PATH}" REALPATH)
set(deployed)
string(JSON count LENGTH "${scan}")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON type ERROR_VARIABLE no_type GET "${scan}" ${i} type)
  string(JSON path ERROR_VARIABLE no_path GET "${scan}" ${i} path)
  string(JSON name ERROR_VARIABLE no_name GET "${scan}" ${i} name)
  # Modules found in Qt's folder only; the program's own modules are compiled in and have no path.
  if(no_type OR no_path OR NOT type STREQUAL "module")
    continue()
  endif()
  get_filename_component(path "${path}" REALPATH)
  file(RELATIVE_PATH relative "${import_root}" "${path}")
  if(relative MATCHES "^\\.\\.")
    continue()
  endif()
  copy_module_folder("${path}" "${DESTINATION}/${relative}")
  list(APPEND deployed "${name}")
endforeach()
if(NOT deployed)
  message(FATAL_ERROR "DeployQml: no QML module of ${IMPORT_PATH} was found for ${ROOTS}")
endif()
list(REMOVE_DUPLICATES deployed)
list(SORT deployed)
list(JOIN deployed ", " deployed_text)
message(STATUS "DeployQml: ${deployed_text}")
