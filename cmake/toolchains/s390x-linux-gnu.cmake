# Cross build for s390x Linux with Debian's g++-s390x-linux-gnu, the programs run
# under qemu-s390x (see linux-gnu.cmake; scripts/cross.sh s390x uses it).
# packages: qemu-user gcc-s390x-linux-gnu g++-s390x-linux-gnu binutils-s390x-linux-gnu
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ZORIVEL_TARGET_TRIPLE s390x-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
