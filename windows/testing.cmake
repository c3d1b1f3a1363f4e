# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Windows tests run here under Wine: a wrapper that sets up a private prefix
# under the build folder is CMake's cross-compiling emulator. Included from
# tests/CMakeLists.txt before any test program is made.

find_program(VELMORA_WINE wine REQUIRED)
set(VELMORA_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)

# Windows paths of the SDK's DLLs and plugins and of the compiler's runtime.
function(_velmora_windows_path out path)
  string(REPLACE "/" "\\" _p "${path}")
  set(${out} "Z:${_p}" PARENT_SCOPE)
endfunction()
set(_qt_bin ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
set(_qt_plugins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
if(NOT EXISTS ${_qt_bin}/Qt6Core.dll)
  message(FATAL_ERROR "Qt6Core.dll is not in ${_qt_bin}")
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE _pthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_stdcxx_dir "${_stdcxx}" DIRECTORY)
get_filename_component(_pthread_dir "${_pthread}" DIRECTORY)
get_filename_component(_pthread_dir "${_pthread_dir}" REALPATH)
set(VELMORA_WINEPATH "")
foreach(dir IN ITEMS ${_qt_bin} ${_stdcxx_dir} ${_pthread_dir})
  _velmora_windows_path(_w "${dir}")
  string(APPEND VELMORA_WINEPATH "${_w};")
endforeach()
_velmora_windows_path(VELMORA_QT_PLUGINS "${_qt_plugins}")
set(VELMORA_PREFIX_FONTS "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    CACHE STRING "Fonts linked into the tests' Wine prefix")

set(VELMORA_WINE_RUN ${PROJECT_BINARY_DIR}/wine-run)
configure_file(${PROJECT_SOURCE_DIR}/windows/wine-run.in ${VELMORA_WINE_RUN} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_WINE_RUN})
