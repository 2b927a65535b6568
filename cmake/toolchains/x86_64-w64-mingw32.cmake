# Cross build for Windows x86_64 with Debian's MinGW-w64, the programs run
# under wine64 (see w64-mingw32.cmake; scripts/cross.sh x86_64-w64-mingw32
# uses it).
# packages: g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64 zip
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZORIVEL_TARGET_TRIPLE x86_64-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/w64-mingw32.cmake")
