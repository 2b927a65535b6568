# Cross build for aarch64 Linux with Debian's g++-aarch64-linux-gnu, the programs run
# under qemu-aarch64 (see linux-gnu.cmake; scripts/cross.sh aarch64 uses it).
# packages: qemu-user gcc-aarch64-linux-gnu g++-aarch64-linux-gnu binutils-aarch64-linux-gnu
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZORIVEL_TARGET_TRIPLE aarch64-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
