# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Installation and packages.
#
# The program carries its QML, the icon font and the image asset as compiled-in resources, so
# on Linux the binary is all it installs of itself; Qt and its QML modules come from the system.
# On Windows, windeployqt puts Qt's libraries, plugins, QML modules and translations next to
# the program at install time.

include(GNUInstallDirs)

# The Debian revision of the package (the version is the project's); the first entry of
# packaging/linux/changelog names both.
set(BENCH_DEBIAN_RELEASE 1)

if(NOT WIN32)
  install(TARGETS dellivorn-bench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES
    ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE-Apache-2.0.txt
    ${PROJECT_SOURCE_DIR}/assets/fonts/README.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/fonts)

if(UNIX AND NOT APPLE)
  # The libraries come from the system: no run path into the installation prefix.
  set_target_properties(dellivorn-bench PROPERTIES INSTALL_RPATH "")

  # The desktop menu starts the bench through a small starter that gives it a working folder
  # of its own (the bench writes below its working folder; a menu would start it in the home
  # folder). The starter finds the program relative to itself, so it moves with the prefix.
  set(bench_starter_dir ${CMAKE_INSTALL_LIBEXECDIR}/dellivorn-bench)
  file(RELATIVE_PATH BENCH_PROGRAM_FROM_HERE
      ${CMAKE_INSTALL_FULL_LIBEXECDIR}/dellivorn-bench ${CMAKE_INSTALL_FULL_BINDIR}/dellivorn-bench)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/start-from-menu.in
      ${PROJECT_BINARY_DIR}/packaging/start-from-menu @ONLY)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/start-from-menu DESTINATION ${bench_starter_dir})
  # The desktop entry names the starter by its absolute path, known only at install time.
  install(CODE "
    set(BENCH_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/linux/dellivorn-bench.desktop.in\")
    set(BENCH_DESKTOP_OUT \"${PROJECT_BINARY_DIR}/packaging/dellivorn-bench.desktop\")
    set(BENCH_MENU_STARTER \"${bench_starter_dir}/start-from-menu\")
    set(BENCH_APPLICATIONS_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")
  ")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/packaging/linux/InstallDesktopEntry.cmake)

  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/dellivorn-bench-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME dellivorn-bench.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/dellivorn-bench.svg
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # The package's changelog, compressed as Debian installs it (gzip -9n: best compression,
  # no name or time stamp, so the same text gives the same bytes).
  set(bench_changelog ${PROJECT_SOURCE_DIR}/packaging/linux/changelog)
  file(STRINGS ${bench_changelog} bench_changelog_head LIMIT_COUNT 1)
  if(NOT bench_changelog_head MATCHES "^dellivorn-bench \\(${PROJECT_VERSION}-${BENCH_DEBIAN_RELEASE}\\) ")
    message(FATAL_ERROR "packaging/linux/changelog: the first entry is not version "
        "${PROJECT_VERSION}-${BENCH_DEBIAN_RELEASE} (${bench_changelog_head})")
  endif()
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${bench_changelog} ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
      COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
      DEPENDS ${bench_changelog}
      VERBATIM)
  # The manual page, compressed the same way.
  set(bench_manual ${PROJECT_SOURCE_DIR}/packaging/linux/dellivorn-bench.1)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/dellivorn-bench.1.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${bench_manual} ${PROJECT_BINARY_DIR}/packaging/dellivorn-bench.1
      COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/packaging/dellivorn-bench.1
      DEPENDS ${bench_manual}
      VERBATIM)
  add_custom_target(bench_package_documents ALL DEPENDS
      ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz ${PROJECT_BINARY_DIR}/packaging/dellivorn-bench.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/dellivorn-bench.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

if(WIN32)
  # What the Start-menu shortcut runs: it starts the program in the user's
  # "Documents\Dellivorn Bench" (packaging/windows/start-from-menu.cpp).
  add_executable(start-from-menu WIN32 ${PROJECT_SOURCE_DIR}/packaging/windows/start-from-menu.cpp)
  set_target_properties(start-from-menu PROPERTIES AUTOMOC OFF)
  target_link_libraries(start-from-menu PRIVATE shell32 ole32)
  if(MINGW)
    # wWinMain as the entry; one file without DLLs.
    target_link_options(start-from-menu PRIVATE -municode -static)
  endif()
  install(TARGETS start-from-menu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The program's licence (Debian's package names it in its copyright file instead).
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # The program with the libraries it loads (QCoro, libharu, zlib, libpng, Qt, ...) from
  # vcpkg's or Qt's bin folder; system libraries stay where they are.
  set(bench_dll_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
  if(DEFINED VCPKG_INSTALLED_DIR AND DEFINED VCPKG_TARGET_TRIPLET)
    list(PREPEND bench_dll_dirs "${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin")
  endif()
  find_program(WINDEPLOYQT_EXECUTABLE windeployqt
      HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/tools/Qt6/bin")

  if(CMAKE_CROSSCOMPILING)
    # Built on Linux with MinGW: install(... RUNTIME_DEPENDENCIES) is a configure error when
    # cross-compiling, and windeployqt runs on Windows only. What windeployqt would pick is
    # picked here, and no more: the platform plugin (windows), the image format the pages
    # show (JPEG: assets/device2.jpg), the QML modules the pages import with those they
    # import in turn (DeployQml.cmake, by Qt's qmlimportscanner; Qt Quick Dialogs' own pages,
    # its stand-in for a desktop without a native dialog, are scanned too), then every DLL that
    # the program, those plugins and those DLLs import (DeployDlls.cmake, by the cross objdump)
    # from Qt's bin folder, the prefixes and the compiler's runtime folders (libstdc++, libgcc,
    # winpthread); the rest are Windows' own. The layout is windeployqt's: everything beside
    # the program, which is where Qt looks for plugins, QML modules (qml/) and translations
    # (translations/) when it finds no Qt installation around its DLLs.
    install(TARGETS dellivorn-bench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set(bench_plugin_dir "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
    install(FILES "${bench_plugin_dir}/platforms/qwindows.dll" DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
    install(FILES "${bench_plugin_dir}/imageformats/qjpeg.dll" DESTINATION ${CMAKE_INSTALL_BINDIR}/imageformats)
    set(bench_qml_dir "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}")
    foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
          OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(IS_ABSOLUTE "${runtime_path}")
        get_filename_component(runtime_dir "${runtime_path}" DIRECTORY)
        list(APPEND bench_dll_dirs "${runtime_dir}")
      endif()
    endforeach()
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH CMAKE_FIND_ROOT_PATH)
      list(APPEND bench_dll_dirs "${prefix}/bin" "${prefix}/lib")
    endforeach()
    list(REMOVE_DUPLICATES bench_dll_dirs)
    install(CODE "
      set(bin \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      execute_process(
          COMMAND \"${CMAKE_COMMAND}\" \"-DSCANNER=$<TARGET_FILE:Qt6::qmlimportscanner>\"
                  \"-DROOTS=${PROJECT_SOURCE_DIR}/qml;${bench_qml_dir}/QtQuick/Dialogs/quickimpl/qml\"
                  \"-DIMPORT_PATH=${bench_qml_dir}\" \"-DDESTINATION=\${bin}/qml\"
                  -P \"${PROJECT_SOURCE_DIR}/packaging/windows/DeployQml.cmake\"
          COMMAND_ERROR_IS_FATAL ANY)
      file(GLOB_RECURSE plugins \"\${bin}/*/*.dll\")
      execute_process(
          COMMAND \"${CMAKE_COMMAND}\" -DOBJDUMP=${CMAKE_OBJDUMP}
                  \"-DFILES=\${bin}/$<TARGET_FILE_NAME:dellivorn-bench>;\${plugins}\"
                  \"-DDIRECTORIES=${bench_dll_dirs}\"
                  \"-DDESTINATION=\${bin}\"
                  -P \"${PROJECT_SOURCE_DIR}/packaging/windows/DeployDlls.cmake\"
          COMMAND_ERROR_IS_FATAL ANY)
    ")
  else()
    # The MSVC runtime, next to the program.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
    include(InstallRequiredSystemLibraries)

    install(TARGETS dellivorn-bench
        RUNTIME_DEPENDENCIES
          PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
          POST_EXCLUDE_REGEXES "[Ss][Yy][Ss][Tt][Ee][Mm]32/.*\\.[Dd][Ll][Ll]$"
          DIRECTORIES ${bench_dll_dirs}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    # Qt's libraries, plugins and the QML modules that the pages import.
    if(NOT WINDEPLOYQT_EXECUTABLE)
      message(FATAL_ERROR "windeployqt not found beside Qt (${QT6_INSTALL_PREFIX})")
    endif()
    install(CODE "
      execute_process(
          COMMAND \"${WINDEPLOYQT_EXECUTABLE}\" --no-compiler-runtime
                  --qmldir \"${PROJECT_SOURCE_DIR}/qml\"
                  \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:dellivorn-bench>\"
          COMMAND_ERROR_IS_FATAL ANY)
    ")
  endif()
  # The Spanish texts of Qt's own controls are loaded per module (qtbase_es, qtdeclarative_es)
  # from translations/ beside the program; windeployqt only writes merged catalogues.
  foreach(catalogue qtbase qtdeclarative)
    install(FILES "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/${catalogue}_es.qm"
        DESTINATION ${CMAKE_INSTALL_BINDIR}/translations OPTIONAL)
  endforeach()
endif()

# Packages: "cpack -G DEB" on Debian, "cpack -G NSIS" on Windows (from the build folder).
set(CPACK_PACKAGE_NAME dellivorn-bench)
set(CPACK_PACKAGE_VENDOR "Dellivorn")
set(CPACK_PACKAGE_CONTACT "Dellivorn Bench developers <dev@dellivorn.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Phone-testing bench: tests Android phones over adb")
# Lines of the long description, wrapped under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Follows the Android phones plugged into the PC through adb, starts the"
    "companion test app on each, collects the test results from the phone's log,"
    "keeps a record of every tested phone in SQLite and exports a diagnostic"
    "report as PDF.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Dellivorn Bench")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the shared libraries; these are what it cannot see: the QML modules
# the pages import and the translations of Qt's own controls (the Spanish texts).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-shapes, qml6-module-qtquick-dialogs, qml6-module-qtquick-window, qml6-module-qt-labs-folderlistmodel, qml6-module-qt5compat-graphicaleffects, qt6-translations-l10n")
# adb is how the bench reaches the phones; a recommendation leaves room for the SDK's adb.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adb")
# The desktop's own save dialog for the report (GTK desktops, or the portal in a sandbox);
# without one, Qt Quick's dialog stands in.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-gtk-platformtheme | qt6-xdgdesktopportal-platformtheme")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${BENCH_DEBIAN_RELEASE})

set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/assets/icons/dellivorn-bench.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/assets/icons/dellivorn-bench.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME "${CMAKE_INSTALL_BINDIR}\\\\dellivorn-bench.exe")
set(CPACK_NSIS_DISPLAY_NAME "Dellivorn Bench")
set(CPACK_NSIS_PACKAGE_NAME "Dellivorn Bench")
# A 64-bit program with a 64-bit setup program (NSIS's amd64-unicode stubs, which Debian's nsis
# ships): "Program Files", not "Program Files (x86)", the uninstall entry in the registry's
# 64-bit view, and no 32-bit Windows needed to install it, which 64-bit-only Windows and Wine
# builds lack.
# The target is chosen on makensis's command line, before the script (packaging/windows/makensis-amd64).
if(NOT CMAKE_HOST_WIN32)
  set(CPACK_NSIS_EXECUTABLE "${PROJECT_SOURCE_DIR}/packaging/windows/makensis-amd64")
endif()
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# The licence page of the setup program.
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
# The bench writes its database, results and reports below its working folder, and the
# installation folder is not writable: the shortcut runs the starter, which starts the program
# in the Documents folder of whoever clicks it (an administrator's install makes the shortcut
# for all users, and a shortcut's working folder is one path for all). It has the program's icon.
set(CPACK_NSIS_CREATE_ICONS_EXTRA "
  CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Dellivorn Bench.lnk' '$INSTDIR\\\\${CMAKE_INSTALL_BINDIR}\\\\start-from-menu.exe' '' '$INSTDIR\\\\${CMAKE_INSTALL_BINDIR}\\\\dellivorn-bench.exe' 0
")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "
  Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Dellivorn Bench.lnk'
")

if(WIN32)
  set(CPACK_GENERATOR NSIS)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
