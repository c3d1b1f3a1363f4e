# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by CPack after it has staged the files and before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): every staged file and folder takes the time
# SOURCE_DATE_EPOCH gives (./dev.sh sets the last commit's), so the .deb's and
# the zip's entries carry that time, not the time of the build.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  return()
endif()
set(_stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${_stage}")
  set(_stage "${CPACK_TEMPORARY_DIRECTORY}")
endif()
if(NOT IS_DIRECTORY "${_stage}")
  message(FATAL_ERROR "package-times: no staged files in '${_stage}'")
endif()
execute_process(COMMAND find "${_stage}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                COMMAND_ERROR_IS_FATAL ANY)
