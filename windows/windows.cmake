# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows edition of the program: module records, the files it needs
# beside it, and the portable zip and installer. Included from
# src/CMakeLists.txt for Windows builds, in that folder's scope.

set(_win ${PROJECT_SOURCE_DIR}/windows)
set(_icons ${PROJECT_SOURCE_DIR}/resources/icons)

# MAINICON from the hicolor PNGs; 8 bits per channel, because Windows does
# not read the 16-bit PNG that would otherwise carry the 256 px image.
find_program(VELMORA_CONVERT convert REQUIRED)
set(_ico_sizes 16 24 32 48 64 128 256)
set(_ico_pngs "")
foreach(size IN LISTS _ico_sizes)
  list(APPEND _ico_pngs ${_icons}/velmora-${size}.png)
endforeach()
set(VELMORA_ICO ${CMAKE_CURRENT_BINARY_DIR}/velmora.ico)
add_custom_command(OUTPUT ${VELMORA_ICO}
  COMMAND ${VELMORA_CONVERT} ${_ico_pngs} -depth 8 ${VELMORA_ICO}
  DEPENDS ${_ico_pngs} VERBATIM)

# The name a Chinese reader sees: Start menu, Apps & Features, the file's
# description; the same as the Linux desktop entry's.
set(VELMORA_DISPLAY_NAME "Velmora 排毒养生手册")
set(CPACK_PACKAGE_VENDOR "Tarsilo")

set(VELMORA_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/velmora.manifest)
configure_file(${_win}/velmora.manifest.in ${VELMORA_MANIFEST} @ONLY)
set(_rc ${CMAKE_CURRENT_BINARY_DIR}/velmora.rc)
configure_file(${_win}/velmora.rc.in ${_rc} @ONLY)
set_source_files_properties(${_rc} PROPERTIES OBJECT_DEPENDS "${VELMORA_ICO};${VELMORA_MANIFEST}")
target_sources(velmora PRIVATE ${_rc})

# Everything lands in one folder: the program, Qt, its plugins in the
# folders Qt looks for beside the program, and the compiler's runtime.
install(TARGETS velmora RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
              $<TARGET_FILE:Qt6::PrintSupport> DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_path}" OR NOT EXISTS "${_path}")
    message(FATAL_ERROR "The compiler's runtime ${dll} was not found")
  endif()
  get_filename_component(_path "${_path}" REALPATH)
  install(FILES ${_path} DESTINATION .)
endforeach()

# The SDK's and the compiler's DLLs carry symbols and debug sections (the
# C++ runtime is 24 MB with them, 2 MB without); a stripped install drops them.
install(CODE "set(_velmora_strip \"${CMAKE_STRIP}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      if(_file MATCHES "\\.dll$")
        execute_process(COMMAND "${_velmora_strip}" --strip-unneeded "${_file}" COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()
]])

# Qt's own dialogs and menus in Chinese, Simplified and Traditional (the
# Hong Kong script uses Taiwan's): the SDK has no translations, but Debian's
# for the same Qt version are plain data files.
set(VELMORA_QT_TRANSLATIONS /usr/share/qt6/translations/qtbase_zh_CN.qm /usr/share/qt6/translations/qtbase_zh_TW.qm
    CACHE STRING "Qt's Chinese translations to ship with the Windows program (empty: none)")
install(FILES ${_win}/qt.conf DESTINATION .)
foreach(_qm IN LISTS VELMORA_QT_TRANSLATIONS)
  if(NOT EXISTS "${_qm}")
    message(FATAL_ERROR "${_qm} is missing (Debian: qt6-translations-l10n)")
  endif()
  install(FILES ${_qm} DESTINATION translations)
endforeach()

# Velmora's, Qt's and the compiler runtime's licences, and the installer's licence page.
include(${_win}/licences.cmake)

# The portable zip and the per-user installer, from the same install rules.
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME Velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME velmora-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Velmora)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmora, a reader for a Chinese handbook on healthy everyday detox habits")
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_DISPLAY_NAME "${VELMORA_DISPLAY_NAME}")
set(CPACK_NSIS_PACKAGE_NAME "${VELMORA_DISPLAY_NAME}")
# Apps & Features' support link: the publisher's site.
set(CPACK_NSIS_URL_INFO_ABOUT "http://${VELMORA_PUBLISHER_SITE_HOST}/")
set(CPACK_NSIS_MUI_ICON ${VELMORA_ICO})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The template makes a 64-bit, per-user, Chinese installer.
set(CPACK_MODULE_PATH ${_win})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack-options.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(CPACK_GENERATOR STREQUAL \"NSIS\")\n"
  "  set(CPACK_PACKAGE_FILE_NAME \"${CPACK_PACKAGE_FILE_NAME}-setup\")\n"
  "endif()\n")
# Every packed file with the last commit's time (SOURCE_DATE_EPOCH).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/tools/package-times.cmake)
include(CPack)
