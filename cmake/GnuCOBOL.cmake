# Finds the GnuCOBOL 3.2 (or newer) prefix that the module is built for and
# defines the imported target cob::libcob and the variables COBC, COB_PREFIX
# and COB_VERSION. The prefix is ZORIVEL_COB_PREFIX when it is set, otherwise
# the one that scripts/gnucobol.sh yields.

set(ZORIVEL_COB_PREFIX "" CACHE PATH "GnuCOBOL 3.2 or newer prefix (scripts/gnucobol.sh yields one)")

if(NOT ZORIVEL_COB_PREFIX)
  execute_process(
    COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/gnucobol.sh"
    OUTPUT_VARIABLE _cob_out RESULT_VARIABLE _cob_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _cob_rc EQUAL 0)
    message(FATAL_ERROR "No GnuCOBOL 3.2 prefix: scripts/gnucobol.sh failed (see above). "
                        "Install GnuCOBOL 3.2 or newer, or pass -DZORIVEL_COB_PREFIX=<prefix>.")
  endif()
  string(REGEX REPLACE ".*\n" "" _cob_out "${_cob_out}")
  set(ZORIVEL_COB_PREFIX "${_cob_out}" CACHE PATH "GnuCOBOL 3.2 or newer prefix" FORCE)
endif()

set(COB_PREFIX "${ZORIVEL_COB_PREFIX}")
# The version macros stand in libcob/version.h since 3.2, in libcob/common.h before.
find_file(COB_HEADER NAMES libcob/version.h libcob/common.h PATHS "${COB_PREFIX}/include"
          NO_DEFAULT_PATH NO_CACHE)
if(NOT COB_HEADER)
  message(FATAL_ERROR "${COB_PREFIX} has no include/libcob: not a GnuCOBOL prefix.")
endif()
file(STRINGS "${COB_HEADER}" _cob_lines REGEX "#define[ \t]+__LIBCOB_VERSION(_MINOR|_PATCHLEVEL)?[ \t]")
set(_cob_major 0)
set(_cob_minor 0)
set(_cob_patch 0)
foreach(_line IN LISTS _cob_lines)
  if(_line MATCHES "__LIBCOB_VERSION[ \t]+([0-9]+)")
    set(_cob_major ${CMAKE_MATCH_1})
  elseif(_line MATCHES "__LIBCOB_VERSION_MINOR[ \t]+([0-9]+)")
    set(_cob_minor ${CMAKE_MATCH_1})
  elseif(_line MATCHES "__LIBCOB_VERSION_PATCHLEVEL[ \t]+([0-9]+)")
    set(_cob_patch ${CMAKE_MATCH_1})
  endif()
endforeach()
set(COB_VERSION "${_cob_major}.${_cob_minor}.${_cob_patch}")
if(COB_VERSION VERSION_LESS 3.2)
  message(FATAL_ERROR "libcob ${COB_VERSION} in ${COB_PREFIX} is older than 3.2: ZORIVEL is "
                      "built for the 3.2 runtime, whose module record differs. Run "
                      "scripts/gnucobol.sh for a 3.2 prefix and pass it as -DZORIVEL_COB_PREFIX.")
endif()

find_library(COB_LIBRARY cob PATHS "${COB_PREFIX}/lib" NO_DEFAULT_PATH NO_CACHE REQUIRED)
find_program(COBC cobc PATHS "${COB_PREFIX}/bin" NO_DEFAULT_PATH NO_CACHE REQUIRED)
set(COB_LIBRARY_DIR "${COB_PREFIX}/lib")

add_library(cob::libcob SHARED IMPORTED)
set_target_properties(cob::libcob PROPERTIES
  IMPORTED_LOCATION "${COB_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${COB_PREFIX}/include")
message(STATUS "GnuCOBOL ${COB_VERSION} in ${COB_PREFIX}")
