# The part of the toolchain files shared by the Windows targets (Debian's
# MinGW-w64, gcc 12, msvcrt): set ZORIVEL_TARGET_TRIPLE (x86_64-w64-mingw32,
# ...) and CMAKE_SYSTEM_PROCESSOR, then include this file. The wine loader
# that runs the target's programs is the one in /usr/lib/wine that the
# toolchain file's "# wine:" line names (scripts/lib.sh reads the same
# line), wine64 without one.
#
# The target's own GnuCOBOL prefix is searched as a root of its own:
# ZORIVEL_COB_PREFIX. A program runs under cmake/toolchains/wine.sh, with
# the wine prefix ZORIVEL_WINEPREFIX and the prefix's bin folder (libcob's
# and GMP's DLLs) on the DLL path.
set(CMAKE_SYSTEM_NAME Windows)

# The win32-thread compilers by their own names, whichever the system's
# alternative points to: no program here needs C++ threads, and none then
# needs libwinpthread-1.dll.
set(CMAKE_C_COMPILER "${ZORIVEL_TARGET_TRIPLE}-gcc-win32")
set(CMAKE_CXX_COMPILER "${ZORIVEL_TARGET_TRIPLE}-g++-win32")
set(CMAKE_RC_COMPILER "${ZORIVEL_TARGET_TRIPLE}-windres")
set(ZORIVEL_TARGET_ROOT "/usr/${ZORIVEL_TARGET_TRIPLE}")
# The programs carry their GCC and C++ runtimes: they then need no DLL but
# the system's and GnuCOBOL's, under wine as on a shop's machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

include("${CMAKE_CURRENT_LIST_DIR}/../TargetFindRoot.cmake")

set(ZORIVEL_WINEPREFIX "$ENV{WINEPREFIX}" CACHE PATH "The wine prefix the target programs run in")
if(NOT ZORIVEL_WINEPREFIX)
  message(FATAL_ERROR "No wine prefix: set ZORIVEL_WINEPREFIX (scripts/cross.sh sets it).")
endif()
file(STRINGS "${CMAKE_PARENT_LIST_FILE}" _wine_line REGEX "^# wine: " LIMIT_COUNT 1)
string(REGEX REPLACE "^# wine: *" "" _wine_loader "${_wine_line}")
if(NOT _wine_loader)
  set(_wine_loader wine64)
endif()
# Debian's wine64 and wine32 have their programs in /usr/lib/wine.
find_program(ZORIVEL_WINE "${_wine_loader}" PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine.sh" "${ZORIVEL_WINE}"
    "${ZORIVEL_WINEPREFIX}" "${ZORIVEL_COB_PREFIX}/bin")
