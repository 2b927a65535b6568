# FindGnuCOBOL
# ------------
#
# Finds a GnuCOBOL installation: libcob, its headers and, as the component
# cobc, the compiler.
#
#   find_package(GnuCOBOL 3.2 REQUIRED)
#   find_package(GnuCOBOL 3.2...<4.0 REQUIRED COMPONENTS cobc)
#   target_link_libraries(app PRIVATE GnuCOBOL::libcob)
#
# Which installation: the one under GnuCOBOL_ROOT (CMake's <PackageName>_ROOT,
# as a CMake or an environment variable) when that is set, otherwise the one
# whose cob-config comes first on PATH, otherwise CMake's default search.
# ZORIVEL_COB_PREFIX is the same setting under ZORIVEL's older name. Where
# libcob and its headers are comes from cob-config's --libs and --cflags, so
# a multiarch library folder (Debian's lib/x86_64-linux-gnu) is found as well
# as lib/. An installation copied elsewhere after it was installed (an
# unpacked package) still names the folders it was configured for in its
# cob-config; those are taken relative to GnuCOBOL_ROOT.
#
# The version is that of the headers (__LIBCOB_VERSION, _MINOR and
# _PATCHLEVEL in libcob/version.h, in libcob/common.h before 3.2), the
# macros a program is compiled against; find_package checks it against the
# version or the range asked for, with CMake's own messages.
#
# Imported targets:
#   GnuCOBOL::libcob      libcob and its include folder
#   GnuCOBOL::cobc        the compiler (component cobc)
#
# Result variables:
#   GnuCOBOL_FOUND, GnuCOBOL_VERSION (x.y.z), GnuCOBOL_VERSION_MAJOR,
#   GnuCOBOL_VERSION_MINOR, GnuCOBOL_VERSION_PATCH
#   GnuCOBOL_INCLUDE_DIRS, GnuCOBOL_LIBRARIES
#   GnuCOBOL_PREFIX       the installation's prefix
#   GnuCOBOL_LIBRARY_DIR  the folder that holds libcob
#   GnuCOBOL_COBC_COMMAND the command that runs cobc: in a cross build the
#                         target's cobc, under CMAKE_CROSSCOMPILING_EMULATOR
#
# Cache variables, each of which can be set to override what is found (they
# are found again when GnuCOBOL_ROOT changes):
#   GnuCOBOL_COB_CONFIG_EXECUTABLE  cob-config
#   GnuCOBOL_INCLUDE_DIR            the folder of libcob.h
#   GnuCOBOL_LIBRARY                libcob (libcob.dll.a for a Windows target)
#   GnuCOBOL_COBC_EXECUTABLE        cobc
#   GnuCOBOL_MODULE_DIR             the runtime's own module folder, where
#                                   libcob looks for a CALLed module when
#                                   COB_LIBRARY_PATH is not set. GnuCOBOL's
#                                   configure compiles in <libdir>/gnucobol,
#                                   and no tool of the installation prints
#                                   it: the default is that folder beside
#                                   libcob; set it for a runtime configured
#                                   otherwise.

set(_GnuCOBOL_root "")
if(GnuCOBOL_ROOT)
  set(_GnuCOBOL_root "${GnuCOBOL_ROOT}")
elseif(DEFINED ENV{GnuCOBOL_ROOT})
  set(_GnuCOBOL_root "$ENV{GnuCOBOL_ROOT}")
elseif(ZORIVEL_COB_PREFIX)
  set(_GnuCOBOL_root "${ZORIVEL_COB_PREFIX}")
endif()
if(_GnuCOBOL_root)
  get_filename_component(_GnuCOBOL_root "${_GnuCOBOL_root}" ABSOLUTE)
endif()

set(_GnuCOBOL_cache_vars GnuCOBOL_COB_CONFIG_EXECUTABLE GnuCOBOL_INCLUDE_DIR GnuCOBOL_LIBRARY
    GnuCOBOL_COBC_EXECUTABLE GnuCOBOL_MODULE_DIR)
# Another root: what was found under the last one goes.
if(DEFINED _GnuCOBOL_ROOT_SEARCHED AND NOT _GnuCOBOL_ROOT_SEARCHED STREQUAL _GnuCOBOL_root)
  foreach(_GnuCOBOL_var IN LISTS _GnuCOBOL_cache_vars)
    unset(${_GnuCOBOL_var} CACHE)
  endforeach()
endif()
set(_GnuCOBOL_ROOT_SEARCHED "${_GnuCOBOL_root}" CACHE INTERNAL "GnuCOBOL_ROOT of the last search")

# Under a root, cob-config is that root's or none (CMake would go on to PATH).
if(_GnuCOBOL_root)
  find_program(GnuCOBOL_COB_CONFIG_EXECUTABLE cob-config PATHS "${_GnuCOBOL_root}/bin" NO_DEFAULT_PATH
               DOC "GnuCOBOL's cob-config")
else()
  find_program(GnuCOBOL_COB_CONFIG_EXECUTABLE cob-config DOC "GnuCOBOL's cob-config")
endif()

# The folders cob-config names after a flag (-L, -I), moved under the root
# when the installation was configured for another prefix.
set(_GnuCOBOL_library_hints "")
set(_GnuCOBOL_include_hints "")
set(GnuCOBOL_PREFIX "${_GnuCOBOL_root}")
if(GnuCOBOL_COB_CONFIG_EXECUTABLE)
  foreach(_GnuCOBOL_option IN ITEMS prefix libs cflags)
    execute_process(COMMAND "${GnuCOBOL_COB_CONFIG_EXECUTABLE}" --${_GnuCOBOL_option}
                    OUTPUT_VARIABLE _GnuCOBOL_${_GnuCOBOL_option} RESULT_VARIABLE _GnuCOBOL_rc
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT _GnuCOBOL_rc EQUAL 0)
      set(_GnuCOBOL_${_GnuCOBOL_option} "")
    endif()
  endforeach()
  if(NOT GnuCOBOL_PREFIX)
    set(GnuCOBOL_PREFIX "${_GnuCOBOL_prefix}")
  endif()
  foreach(_GnuCOBOL_kind IN ITEMS library include)
    if(_GnuCOBOL_kind STREQUAL "library")
      separate_arguments(_GnuCOBOL_words UNIX_COMMAND "${_GnuCOBOL_libs}")
      set(_GnuCOBOL_flag -L)
    else()
      separate_arguments(_GnuCOBOL_words UNIX_COMMAND "${_GnuCOBOL_cflags}")
      set(_GnuCOBOL_flag -I)
    endif()
    foreach(_GnuCOBOL_word IN LISTS _GnuCOBOL_words)
      if(NOT _GnuCOBOL_word MATCHES "^${_GnuCOBOL_flag}(.+)$")
        continue()
      endif()
      set(_GnuCOBOL_folder "${CMAKE_MATCH_1}")
      string(LENGTH "${_GnuCOBOL_prefix}" _GnuCOBOL_length)
      string(FIND "${_GnuCOBOL_folder}/" "${_GnuCOBOL_prefix}/" _GnuCOBOL_at)
      if(_GnuCOBOL_prefix AND _GnuCOBOL_at EQUAL 0)
        string(SUBSTRING "${_GnuCOBOL_folder}" ${_GnuCOBOL_length} -1 _GnuCOBOL_rest)
        set(_GnuCOBOL_folder "${GnuCOBOL_PREFIX}${_GnuCOBOL_rest}")
      endif()
      list(APPEND _GnuCOBOL_${_GnuCOBOL_kind}_hints "${_GnuCOBOL_folder}")
    endforeach()
  endforeach()
endif()
if(GnuCOBOL_PREFIX)
  list(APPEND _GnuCOBOL_library_hints "${GnuCOBOL_PREFIX}/lib")
  list(APPEND _GnuCOBOL_include_hints "${GnuCOBOL_PREFIX}/include")
endif()

# The installation's own folders first, then CMake's default search (each
# call finds nothing more once a result is cached). The first calls search
# only those folders: in a cross build CMake searches every find root in
# turn, and its default folders under an earlier root would otherwise come
# before the installation's under a later one.
foreach(_GnuCOBOL_search IN ITEMS NO_DEFAULT_PATH "")
  find_path(GnuCOBOL_INCLUDE_DIR libcob.h HINTS ${_GnuCOBOL_include_hints} ${_GnuCOBOL_search}
            DOC "The folder of GnuCOBOL's libcob.h")
  find_library(GnuCOBOL_LIBRARY cob HINTS ${_GnuCOBOL_library_hints} ${_GnuCOBOL_search}
               DOC "GnuCOBOL's libcob")
endforeach()
if(NOT GnuCOBOL_PREFIX AND GnuCOBOL_INCLUDE_DIR)
  get_filename_component(GnuCOBOL_PREFIX "${GnuCOBOL_INCLUDE_DIR}" DIRECTORY)
endif()
# cobc.exe: a Windows prefix, which the build machine searches by the full name.
foreach(_GnuCOBOL_search IN ITEMS NO_DEFAULT_PATH "")
  find_program(GnuCOBOL_COBC_EXECUTABLE NAMES cobc cobc.exe
               HINTS "${GnuCOBOL_PREFIX}/bin" ${_GnuCOBOL_search} DOC "GnuCOBOL's compiler")
endforeach()
if(GnuCOBOL_LIBRARY)
  get_filename_component(GnuCOBOL_LIBRARY_DIR "${GnuCOBOL_LIBRARY}" DIRECTORY)
  set(GnuCOBOL_MODULE_DIR "${GnuCOBOL_LIBRARY_DIR}/gnucobol" CACHE PATH
      "GnuCOBOL's module folder, searched for a CALLed module when COB_LIBRARY_PATH is not set")
endif()

# The version of the headers.
unset(GnuCOBOL_VERSION)
foreach(_GnuCOBOL_header IN ITEMS libcob/version.h libcob/common.h)
  if(DEFINED GnuCOBOL_VERSION OR NOT EXISTS "${GnuCOBOL_INCLUDE_DIR}/${_GnuCOBOL_header}")
    continue()
  endif()
  file(STRINGS "${GnuCOBOL_INCLUDE_DIR}/${_GnuCOBOL_header}" _GnuCOBOL_lines
       REGEX "#define[ \t]+__LIBCOB_VERSION(_MINOR|_PATCHLEVEL)?[ \t]")
  foreach(_GnuCOBOL_part IN ITEMS MAJOR MINOR PATCH)
    set(_GnuCOBOL_macro __LIBCOB_VERSION)
    if(_GnuCOBOL_part STREQUAL "MINOR")
      set(_GnuCOBOL_macro __LIBCOB_VERSION_MINOR)
    elseif(_GnuCOBOL_part STREQUAL "PATCH")
      set(_GnuCOBOL_macro __LIBCOB_VERSION_PATCHLEVEL)
    endif()
    unset(GnuCOBOL_VERSION_${_GnuCOBOL_part})
    foreach(_GnuCOBOL_line IN LISTS _GnuCOBOL_lines)
      if(_GnuCOBOL_line MATCHES "#define[ \t]+${_GnuCOBOL_macro}[ \t]+([0-9]+)")
        set(GnuCOBOL_VERSION_${_GnuCOBOL_part} "${CMAKE_MATCH_1}")
        break()
      endif()
    endforeach()
  endforeach()
  if(DEFINED GnuCOBOL_VERSION_MAJOR AND DEFINED GnuCOBOL_VERSION_MINOR AND DEFINED GnuCOBOL_VERSION_PATCH)
    set(GnuCOBOL_VERSION "${GnuCOBOL_VERSION_MAJOR}.${GnuCOBOL_VERSION_MINOR}.${GnuCOBOL_VERSION_PATCH}")
  endif()
endforeach()

set(GnuCOBOL_libcob_FOUND FALSE)
if(GnuCOBOL_LIBRARY AND GnuCOBOL_INCLUDE_DIR)
  set(GnuCOBOL_libcob_FOUND TRUE)
endif()
set(GnuCOBOL_cobc_FOUND FALSE)
if(GnuCOBOL_COBC_EXECUTABLE)
  set(GnuCOBOL_cobc_FOUND TRUE)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(GnuCOBOL
  REQUIRED_VARS GnuCOBOL_LIBRARY GnuCOBOL_INCLUDE_DIR
  VERSION_VAR GnuCOBOL_VERSION
  HANDLE_VERSION_RANGE
  HANDLE_COMPONENTS)
mark_as_advanced(${_GnuCOBOL_cache_vars})

if(GnuCOBOL_FOUND)
  set(GnuCOBOL_INCLUDE_DIRS "${GnuCOBOL_INCLUDE_DIR}")
  set(GnuCOBOL_LIBRARIES "${GnuCOBOL_LIBRARY}")
  if(NOT TARGET GnuCOBOL::libcob)
    add_library(GnuCOBOL::libcob SHARED IMPORTED)
    if(WIN32)
      # A DLL is linked through its import library, libcob.dll.a.
      set_property(TARGET GnuCOBOL::libcob PROPERTY IMPORTED_IMPLIB "${GnuCOBOL_LIBRARY}")
    else()
      set_property(TARGET GnuCOBOL::libcob PROPERTY IMPORTED_LOCATION "${GnuCOBOL_LIBRARY}")
    endif()
    set_property(TARGET GnuCOBOL::libcob PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${GnuCOBOL_INCLUDE_DIR}")
  endif()
  if(GnuCOBOL_cobc_FOUND)
    if(NOT TARGET GnuCOBOL::cobc)
      add_executable(GnuCOBOL::cobc IMPORTED)
      set_property(TARGET GnuCOBOL::cobc PROPERTY IMPORTED_LOCATION "${GnuCOBOL_COBC_EXECUTABLE}")
    endif()
    set(GnuCOBOL_COBC_COMMAND "${GnuCOBOL_COBC_EXECUTABLE}")
    if(CMAKE_CROSSCOMPILING)
      set(GnuCOBOL_COBC_COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} "${GnuCOBOL_COBC_EXECUTABLE}")
    endif()
  endif()
endif()
