# FindGnuCOBOL: a GnuCOBOL installation, as its own cob-config describes it.
#
#   find_package(GnuCOBOL 3.2...<4 REQUIRED)
#
# The installation is the one under ZORIVEL_COB_PREFIX when that is set,
# otherwise the one whose cob-config is first on PATH. Where libcob and its
# headers are comes from cob-config's --libs and --cflags, so a multiarch
# library folder (Debian's lib/x86_64-linux-gnu) is found as well as lib/. A
# prefix that was copied elsewhere after its installation (an unpacked
# package) still answers with the folders it was configured for; those are
# taken relative to the prefix given.
#
# The version is read from the headers, the same macros the module is
# compiled against. A version outside the range asked for stops the
# configuration and names the version, the prefix and the range
# ("GnuCOBOL 3.1.2 in /usr: ZORIVEL supports the 3.x line from 3.2 on").
#
# Results:
#   GnuCOBOL::libcob       imported target: libcob and its include folder
#   GnuCOBOL_VERSION       x.y.z of the headers
#   GnuCOBOL_PREFIX        the installation prefix
#   GnuCOBOL_LIBRARY_DIR   the folder that holds libcob
#   GnuCOBOL_COBC          the compiler
#   GnuCOBOL_MODULE_DIR    the runtime's own module folder: where libcob looks
#                          for a CALLed module when COB_LIBRARY_PATH is not set
#   GnuCOBOL_COBC_COMMAND  the command that runs it: in a cross build the
#                          target's cobc, under CMAKE_CROSSCOMPILING_EMULATOR

set(ZORIVEL_COB_PREFIX "" CACHE PATH "GnuCOBOL prefix of the 3.x line from 3.2 on (scripts/gnucobol.sh yields one)")

if(ZORIVEL_COB_PREFIX)
  find_program(GnuCOBOL_CONFIG cob-config PATHS "${ZORIVEL_COB_PREFIX}/bin"
               NO_DEFAULT_PATH NO_CACHE)
else()
  find_program(GnuCOBOL_CONFIG cob-config NO_CACHE)
endif()
if(NOT GnuCOBOL_CONFIG)
  if(ZORIVEL_COB_PREFIX)
    message(FATAL_ERROR "${ZORIVEL_COB_PREFIX} has no bin/cob-config: not a GnuCOBOL prefix.")
  endif()
  message(FATAL_ERROR "No GnuCOBOL found (no cob-config on PATH). Run scripts/gnucobol.sh for a "
                      "GnuCOBOL 3.2 prefix and pass it as -DZORIVEL_COB_PREFIX=<prefix>.")
endif()

function(_gnucobol_config option out)
  execute_process(COMMAND "${GnuCOBOL_CONFIG}" ${option}
                  OUTPUT_VARIABLE value RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${GnuCOBOL_CONFIG} ${option} failed")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

_gnucobol_config(--prefix _configured_prefix)
_gnucobol_config(--libs _libs)
_gnucobol_config(--cflags _cflags)
if(ZORIVEL_COB_PREFIX)
  get_filename_component(GnuCOBOL_PREFIX "${ZORIVEL_COB_PREFIX}" ABSOLUTE)
else()
  set(GnuCOBOL_PREFIX "${_configured_prefix}")
endif()

# -L and -I folders, moved under GnuCOBOL_PREFIX when the installation was
# copied away from the prefix it was configured for.
function(_gnucobol_folders flags flag out)
  separate_arguments(words UNIX_COMMAND "${flags}")
  set(folders "")
  foreach(word IN LISTS words)
    if(word MATCHES "^${flag}(.+)$")
      set(folder "${CMAKE_MATCH_1}")
      if(NOT GnuCOBOL_PREFIX STREQUAL _configured_prefix)
        string(FIND "${folder}/" "${_configured_prefix}/" at)
        if(at EQUAL 0)
          string(LENGTH "${_configured_prefix}" length)
          string(SUBSTRING "${folder}" ${length} -1 rest)
          set(folder "${GnuCOBOL_PREFIX}${rest}")
        endif()
      endif()
      list(APPEND folders "${folder}")
    endif()
  endforeach()
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

_gnucobol_folders("${_libs}" -L _library_dirs)
_gnucobol_folders("${_cflags}" -I _include_dirs)
list(APPEND _library_dirs "${GnuCOBOL_PREFIX}/lib")
list(APPEND _include_dirs "${GnuCOBOL_PREFIX}/include")

# The version macros stand in libcob/version.h since 3.2, in libcob/common.h before.
find_path(GnuCOBOL_INCLUDE_DIR libcob.h PATHS ${_include_dirs} NO_DEFAULT_PATH NO_CACHE)
if(NOT GnuCOBOL_INCLUDE_DIR)
  message(FATAL_ERROR "GnuCOBOL in ${GnuCOBOL_PREFIX}: no libcob.h in ${_include_dirs}")
endif()
set(GnuCOBOL_VERSION "")
foreach(header IN ITEMS libcob/version.h libcob/common.h)
  if(GnuCOBOL_VERSION OR NOT EXISTS "${GnuCOBOL_INCLUDE_DIR}/${header}")
    continue()
  endif()
  file(STRINGS "${GnuCOBOL_INCLUDE_DIR}/${header}" _lines
       REGEX "#define[ \t]+__LIBCOB_VERSION(_MINOR|_PATCHLEVEL)?[ \t]")
  set(_parts "")
  foreach(macro IN ITEMS __LIBCOB_VERSION __LIBCOB_VERSION_MINOR __LIBCOB_VERSION_PATCHLEVEL)
    foreach(line IN LISTS _lines)
      if(line MATCHES "#define[ \t]+${macro}[ \t]+([0-9]+)")
        list(APPEND _parts "${CMAKE_MATCH_1}")
        break()
      endif()
    endforeach()
  endforeach()
  list(LENGTH _parts _count)
  if(_count EQUAL 3)
    list(JOIN _parts . GnuCOBOL_VERSION)
  endif()
endforeach()
if(NOT GnuCOBOL_VERSION)
  message(FATAL_ERROR "GnuCOBOL in ${GnuCOBOL_PREFIX}: no version macros in ${GnuCOBOL_INCLUDE_DIR}/libcob")
endif()

# The one version check: CMake's own, against the version or range that
# find_package asked for, with the project's message.
include(FindPackageHandleStandardArgs)
find_package_check_version("${GnuCOBOL_VERSION}" _version_ok HANDLE_VERSION_RANGE)
if(NOT _version_ok)
  if(GnuCOBOL_FIND_VERSION_RANGE)
    set(_wanted "supports the ${GnuCOBOL_FIND_VERSION_MIN_MAJOR}.x line from ${GnuCOBOL_FIND_VERSION_MIN} on")
  else()
    set(_wanted "needs ${GnuCOBOL_FIND_VERSION} or newer")
  endif()
  message(FATAL_ERROR "GnuCOBOL ${GnuCOBOL_VERSION} in ${GnuCOBOL_PREFIX}: ZORIVEL ${_wanted}")
endif()

find_library(GnuCOBOL_LIBRARY cob PATHS ${_library_dirs} NO_DEFAULT_PATH NO_CACHE)
# cobc.exe: a Windows prefix, which the build machine searches by the full name.
find_program(GnuCOBOL_COBC NAMES cobc cobc.exe PATHS "${GnuCOBOL_PREFIX}/bin" NO_DEFAULT_PATH NO_CACHE)

# The version is checked above: no VERSION_VAR here, which would check it
# again (HANDLE_VERSION_RANGE only says that a range may be asked for).
find_package_handle_standard_args(GnuCOBOL
  REQUIRED_VARS GnuCOBOL_LIBRARY GnuCOBOL_COBC GnuCOBOL_INCLUDE_DIR
  HANDLE_VERSION_RANGE)

if(GnuCOBOL_FOUND AND NOT TARGET GnuCOBOL::libcob)
  get_filename_component(GnuCOBOL_LIBRARY_DIR "${GnuCOBOL_LIBRARY}" DIRECTORY)
  add_library(GnuCOBOL::libcob SHARED IMPORTED)
  set_target_properties(GnuCOBOL::libcob PROPERTIES
    IMPORTED_LOCATION "${GnuCOBOL_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${GnuCOBOL_INCLUDE_DIR}")
  # libcob's configure compiles "<libdir>/gnucobol" in as the last folder
  # of its module search path (COB_LIBRARY_PATH in config.h), and no tool
  # prints it; the library's own bytes tell whether it is that folder.
  set(GnuCOBOL_MODULE_DIR "${GnuCOBOL_LIBRARY_DIR}/gnucobol")
  string(REPLACE "${GnuCOBOL_PREFIX}" "${_configured_prefix}" _configured_libdir "${GnuCOBOL_LIBRARY_DIR}")
  file(STRINGS "${GnuCOBOL_LIBRARY}" _module_dirs REGEX "/gnucobol$")
  if(NOT "${_configured_libdir}/gnucobol" IN_LIST _module_dirs)
    message(WARNING "${GnuCOBOL_LIBRARY} does not name ${_configured_libdir}/gnucobol as its "
                    "module folder; ZORIVEL_INSTALL_INTO_RUNTIME may need ZORIVEL_RUNTIME_MODULE_DIR")
  endif()
  if(CMAKE_CROSSCOMPILING)
    set(GnuCOBOL_COBC_COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} "${GnuCOBOL_COBC}")
  else()
    set(GnuCOBOL_COBC_COMMAND "${GnuCOBOL_COBC}")
  endif()
  message(STATUS "GnuCOBOL ${GnuCOBOL_VERSION} in ${GnuCOBOL_PREFIX} (libcob in ${GnuCOBOL_LIBRARY_DIR})")
endif()
