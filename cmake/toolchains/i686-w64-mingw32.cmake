# Cross build for Windows i686 (the 32-bit GnuCOBOL many shops run) with
# Debian's MinGW-w64, the programs run under wine32's loader in a mixed
# 32/64-bit wine prefix (see w64-mingw32.cmake; scripts/cross.sh
# i686-w64-mingw32 uses it). wine32 is an i386 package: scripts/deps.sh
# adds the i386 architecture to dpkg for it.
# packages: g++-mingw-w64-i686 binutils-mingw-w64-i686 wine64 wine32:i386 zip
# wine: wine
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZORIVEL_TARGET_TRIPLE i686-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/w64-mingw32.cmake")
