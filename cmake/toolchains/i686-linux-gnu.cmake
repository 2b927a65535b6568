# Cross build for 32-bit x86 Linux (Debian's i386) with Debian's
# g++-i686-linux-gnu (scripts/cross.sh i686 uses it). The programs run
# directly on the build machine's x86_64 kernel, which runs i386 programs
# (scripts/cross.sh checks that it does), through lib32.sh. Not under
# qemu-i386: Debian 12's (7.2) spins forever in every forked child, and the
# harness forks for each test.
# packages: gcc-i686-linux-gnu g++-i686-linux-gnu binutils-i686-linux-gnu libc6-i386
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZORIVEL_TARGET_TRIPLE i686-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/lib32.sh" "/usr/${ZORIVEL_TARGET_TRIPLE}")
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
