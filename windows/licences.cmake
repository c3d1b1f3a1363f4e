# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The licences of everything the Windows packages ship, in licenses\ beside
# the program, and the installer's licence page. Every text comes from the
# source tree, from the Debian packages the files come from, or from Qt's own
# sources (its third-party notices). Included from windows.cmake.

set(_lic ${CMAKE_CURRENT_BINARY_DIR}/licenses)
set(_notices ${PROJECT_SOURCE_DIR}/tools/notices.py)
if(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_cache $ENV{XDG_CACHE_HOME}/velmora)
else()
  set(_cache $ENV{HOME}/.cache/velmora)
endif()
file(GLOB _qt_src LIST_DIRECTORIES true "${_cache}/src/qt6-base-${Qt6_VERSION}*")
list(FILTER _qt_src EXCLUDE REGEX "\\.(tar\\..*|dsc)$")
set(VELMORA_QT_SOURCE_DIR "${_qt_src}" CACHE PATH
    "Qt's sources the SDK was built from (windows/build-sdk.sh unpacks them)")
if(NOT EXISTS "${VELMORA_QT_SOURCE_DIR}/debian/changelog")
  message(FATAL_ERROR "Qt's sources are needed for Qt's licence notices: windows/build-sdk.sh unpacks them, "
                      "or set VELMORA_QT_SOURCE_DIR")
endif()
file(STRINGS "${VELMORA_QT_SOURCE_DIR}/debian/changelog" _qt_changelog LIMIT_COUNT 1)
string(REGEX REPLACE "^[^(]*\\(([^)]*)\\).*" "\\1" QT_DEBIAN_VERSION "${_qt_changelog}")
set(QT_VERSION ${Qt6_VERSION})
set(VELMORA_VERSION ${PROJECT_VERSION})

# The index: which file is under which licence, with which texts.
configure_file(${_win}/licences.txt.in ${_lic}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSES/GPL-3.0-or-later.txt ${_lic}/GPL-3.0.txt COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/LICENSES/CC-BY-SA-4.0.txt ${_lic}/CC-BY-SA-4.0.txt COPYONLY)
configure_file(/usr/share/common-licenses/LGPL-3 ${_lic}/LGPL-3.0.txt COPYONLY)

set(_made "")
macro(velmora_fill template output encoding)
  add_custom_command(OUTPUT ${output}
    COMMAND Python3::Interpreter ${_notices} fill ${template} ${output} ${PROJECT_SOURCE_DIR} ${encoding}
    DEPENDS ${_notices} ${template} ${ARGN} VERBATIM)
  list(APPEND _made ${output})
endmacro()
velmora_fill(${_win}/data-sources.txt.in ${_lic}/Data-sources.txt windows
             /usr/share/doc/unicode-data/copyright /usr/share/common-licenses/GPL-2
             /usr/share/common-licenses/Apache-2.0)
velmora_fill(${_win}/mingw-runtime.txt.in ${_lic}/MinGW-w64-runtime.txt windows
             /usr/share/doc/gcc-mingw-w64-base/copyright /usr/share/doc/mingw-w64-common/copyright)
# NSIS's licence page reads UTF-16 text with a byte order mark. CPack wants
# the file when it is configured, so it is written then.
set(VELMORA_LICENCE_PAGE ${CMAKE_CURRENT_BINARY_DIR}/licence-page.txt)
execute_process(COMMAND ${Python3_EXECUTABLE} ${_notices} fill ${_win}/licence-page.txt.in
                        ${VELMORA_LICENCE_PAGE} ${PROJECT_SOURCE_DIR} utf-16 COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_notices} ${_win}/licence-page.txt.in
             ${PROJECT_SOURCE_DIR}/LICENSES/GPL-3.0-or-later.txt)
# Qt's third-party parts in the DLLs shipped, as windows/qt-parts.txt lists them.
add_custom_command(OUTPUT ${_lic}/Qt-third-party.txt
  COMMAND Python3::Interpreter ${_notices} qt-notices ${VELMORA_QT_SOURCE_DIR} ${_win}/qt-parts.txt
          ${_lic}/Qt-third-party.txt
  DEPENDS ${_notices} ${_win}/qt-parts.txt VERBATIM)
list(APPEND _made ${_lic}/Qt-third-party.txt)
add_custom_target(velmora-licences ALL DEPENDS ${_made})

install(DIRECTORY ${_lic}/ DESTINATION licenses)
set(CPACK_RESOURCE_FILE_LICENSE ${VELMORA_LICENCE_PAGE})
