# `cmake --install`: the module where the runtime can find it, the copybook
# where cobc -I or COB_COPY_DIR can name its folder, the layout header for C
# and C++ readers of the area, and the two descriptions other builds read
# (a CMake package and a pkg-config file), all relative to the prefix:
#
#   <prefix>/<libdir>/zorivel/ZORIVEL.so          (for COB_LIBRARY_PATH)
#     or, with ZORIVEL_INSTALL_INTO_RUNTIME=ON,
#   <prefix>/<ZORIVEL_RUNTIME_MODULE_DIR>/ZORIVEL.so  (found with no setting)
#   <prefix>/<datadir>/zorivel/copy/COMMONMEMORY.cpy
#   <prefix>/<includedir>/zorivel/commonmemory.h
#   <prefix>/<libdir>/cmake/zorivel/zorivel-config.cmake  find_package(zorivel CONFIG)
#     and FindGnuCOBOL.cmake beside it, with which it finds libcob
#   <prefix>/<libdir>/pkgconfig/zorivel.pc                pkg-config zorivel

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The runtime's module folder as a path under the install prefix: the
# libcob's own folder relative to its prefix (lib/gnucobol for a GnuCOBOL
# built from source; Debian's libcob4 has lib/<multiarch>/gnucobol).
# Installing with the GnuCOBOL prefix as the prefix puts the module where
# that libcob looks without COB_LIBRARY_PATH.
file(RELATIVE_PATH _runtime_module_dir "${GnuCOBOL_PREFIX}" "${GnuCOBOL_MODULE_DIR}")
set(ZORIVEL_RUNTIME_MODULE_DIR "${_runtime_module_dir}" CACHE STRING
    "The runtime's module folder, relative to the install prefix")
option(ZORIVEL_INSTALL_INTO_RUNTIME
       "Install ZORIVEL.so into the runtime's module folder instead of <libdir>/zorivel" OFF)

if(ZORIVEL_INSTALL_INTO_RUNTIME)
  set(ZORIVEL_INSTALL_MODULE_DIR "${ZORIVEL_RUNTIME_MODULE_DIR}")
else()
  set(ZORIVEL_INSTALL_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/zorivel")
endif()
set(ZORIVEL_INSTALL_COPY_DIR "${CMAKE_INSTALL_DATADIR}/zorivel/copy")
set(ZORIVEL_INSTALL_INCLUDE_DIR "${CMAKE_INSTALL_INCLUDEDIR}/zorivel")
set(ZORIVEL_INSTALL_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/zorivel")
set(ZORIVEL_INSTALL_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
foreach(dir IN ITEMS MODULE COPY INCLUDE)
  if(IS_ABSOLUTE "${ZORIVEL_INSTALL_${dir}_DIR}")
    message(FATAL_ERROR "ZORIVEL installs relative to the prefix; "
                        "${ZORIVEL_INSTALL_${dir}_DIR} is absolute")
  endif()
endforeach()

# The folders of the install are readable by everyone, as `install -d -m 755`
# makes them, whatever the installing user's umask: file(INSTALL) makes a
# missing folder through mkdir, which a umask of 077 narrows to 0700 and so
# keeps other users out of the module. So the prefix and each folder on the
# way to a destination are made first and opened for reading (chmod go+rx:
# nothing is taken away; a folder of another user's is left as it is). The
# files' modes are CMake's own.
set(_zorivel_install_folders "${ZORIVEL_INSTALL_MODULE_DIR}" "${ZORIVEL_INSTALL_COPY_DIR}"
    "${ZORIVEL_INSTALL_INCLUDE_DIR}" "${ZORIVEL_INSTALL_CMAKE_DIR}" "${ZORIVEL_INSTALL_PKGCONFIG_DIR}"
    "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_MANDIR}/man1")
install(CODE "set(_zorivel_install_folders \"${_zorivel_install_folders}\")")
install(CODE [[
  # The paths stay in quoted strings: a prefix may have a ';' in its name.
  set(_path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  file(MAKE_DIRECTORY "${_path}")
  execute_process(COMMAND chmod go+rx "${_path}" RESULT_VARIABLE _ignored ERROR_QUIET)
  foreach(_folder IN LISTS _zorivel_install_folders)
    if(NOT IS_ABSOLUTE "${_folder}")
      string(REPLACE "/" ";" _parts "${_folder}")
      set(_at "${_path}")
      foreach(_part IN LISTS _parts)
        string(APPEND _at "/${_part}")
        file(MAKE_DIRECTORY "${_at}")
        execute_process(COMMAND chmod go+rx "${_at}" RESULT_VARIABLE _ignored ERROR_QUIET)
      endforeach()
    endif()
  endforeach()
]])

install(TARGETS ZORIVEL LIBRARY DESTINATION "${ZORIVEL_INSTALL_MODULE_DIR}")
install(FILES "${PROJECT_SOURCE_DIR}/copy/COMMONMEMORY.cpy"
        DESTINATION "${ZORIVEL_INSTALL_COPY_DIR}")
install(FILES "${PROJECT_SOURCE_DIR}/area/commonmemory.h"
        DESTINATION "${ZORIVEL_INSTALL_INCLUDE_DIR}")

# zorivel::commonmemory: the header, for #include <zorivel/commonmemory.h>.
add_library(zorivel_commonmemory INTERFACE)
set_target_properties(zorivel_commonmemory PROPERTIES EXPORT_NAME commonmemory)
target_include_directories(zorivel_commonmemory INTERFACE
  "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
install(TARGETS zorivel_commonmemory EXPORT zorivel-targets)
install(EXPORT zorivel-targets NAMESPACE zorivel:: DESTINATION "${ZORIVEL_INSTALL_CMAKE_DIR}")

configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/zorivel-config.cmake.in"
  "${PROJECT_BINARY_DIR}/package/zorivel-config.cmake"
  INSTALL_DESTINATION "${ZORIVEL_INSTALL_CMAKE_DIR}"
  PATH_VARS ZORIVEL_INSTALL_MODULE_DIR ZORIVEL_INSTALL_COPY_DIR CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/package/zorivel-config-version.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/package/zorivel-config.cmake"
              "${PROJECT_BINARY_DIR}/package/zorivel-config-version.cmake"
              "${CMAKE_CURRENT_LIST_DIR}/FindGnuCOBOL.cmake"
        DESTINATION "${ZORIVEL_INSTALL_CMAKE_DIR}")

# pkg-config: every folder relative to the file's own (${pcfiledir}).
file(RELATIVE_PATH ZORIVEL_PC_PREFIX "/${ZORIVEL_INSTALL_PKGCONFIG_DIR}" "/")
string(REGEX REPLACE "/$" "" ZORIVEL_PC_PREFIX "${ZORIVEL_PC_PREFIX}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/zorivel.pc.in" "${PROJECT_BINARY_DIR}/package/zorivel.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/package/zorivel.pc" DESTINATION "${ZORIVEL_INSTALL_PKGCONFIG_DIR}")
