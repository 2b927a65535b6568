# Shared by the toolchain files: the target's libraries, headers and
# packages are searched in the target's root (/usr/<triple>) and the
# GnuCOBOL prefix built for it (GnuCOBOL_ROOT, or ZORIVEL_COB_PREFIX), and
# never on the build machine; its programs are the build machine's.
list(APPEND CMAKE_FIND_ROOT_PATH "${ZORIVEL_TARGET_ROOT}")
foreach(_cob_root IN ITEMS "${GnuCOBOL_ROOT}" "${ZORIVEL_COB_PREFIX}")
  if(_cob_root)
    list(APPEND CMAKE_FIND_ROOT_PATH "${_cob_root}")
  endif()
endforeach()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
