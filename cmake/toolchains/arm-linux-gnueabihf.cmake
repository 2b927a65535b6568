# Cross build for 32-bit arm Linux (Debian's armhf: ARMv7, hard float) with
# Debian's g++-arm-linux-gnueabihf, the programs run under qemu-arm (see
# linux-gnu.cmake; scripts/cross.sh arm-linux-gnueabihf uses it).
# packages: qemu-user gcc-arm-linux-gnueabihf g++-arm-linux-gnueabihf binutils-arm-linux-gnueabihf
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZORIVEL_TARGET_TRIPLE arm-linux-gnueabihf)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
