# Shared by the toolchain files: the target's libraries, headers and
# packages are searched in the target's root (/usr/<triple>) and the
# GnuCOBOL prefix built for it, and never on the build machine; its
# programs are the build machine's.
list(APPEND CMAKE_FIND_ROOT_PATH "${ZORIVEL_TARGET_ROOT}")
if(ZORIVEL_COB_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${ZORIVEL_COB_PREFIX}")
endif()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
