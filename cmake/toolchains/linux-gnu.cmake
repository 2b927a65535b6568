# The part of the toolchain files shared by every Debian cross target: set
# ZORIVEL_TARGET_TRIPLE (s390x-linux-gnu, ...) and CMAKE_SYSTEM_PROCESSOR,
# then include this file.
#
# Debian's cross compilers (g++-<triple>) and their libraries under
# /usr/<triple>; target programs run under qemu-user with that folder as
# the library root, unless the toolchain file says how they run. The
# target's own prefixes (GnuCOBOL, GoogleTest) are searched as roots of
# their own: ZORIVEL_COB_PREFIX and whatever CMAKE_FIND_ROOT_PATH names on
# the command line.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER "${ZORIVEL_TARGET_TRIPLE}-gcc")
set(CMAKE_CXX_COMPILER "${ZORIVEL_TARGET_TRIPLE}-g++")
set(ZORIVEL_TARGET_ROOT "/usr/${ZORIVEL_TARGET_TRIPLE}")

include("${CMAKE_CURRENT_LIST_DIR}/../TargetFindRoot.cmake")

# A toolchain file whose programs need no qemu sets its own
# CMAKE_CROSSCOMPILING_EMULATOR before it includes this file.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ZORIVEL_QEMU "qemu-${CMAKE_SYSTEM_PROCESSOR}" REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${ZORIVEL_QEMU}" -L "${ZORIVEL_TARGET_ROOT}")
endif()
