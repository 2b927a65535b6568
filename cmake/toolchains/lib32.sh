#!/usr/bin/env bash
# Runs an i386 program directly on an x86_64 kernel, as the i686 cross
# build's CMAKE_CROSSCOMPILING_EMULATOR:
#
#   lib32.sh TARGET-ROOT PROGRAM [ARGUMENT]...
#
# The program's loader is the build machine's /lib/ld-linux.so.2
# (libc6-i386), and the loader and the C library must come from one glibc
# build: with the cross toolchain's libc under that loader, forked children
# die of SIGSEGV. So /usr/lib32 (libc6-i386's C library) comes first on the
# library path, then TARGET-ROOT/lib (the cross compiler's libstdc++ and
# libgcc_s), then the caller's path. Running the program through the target
# root's own loader instead would make /proc/self/exe the loader, where
# the inspector starts its module search.
set -eu
[[ $# -ge 2 ]] || { echo "usage: lib32.sh TARGET-ROOT PROGRAM [ARGUMENT]..." >&2; exit 2; }
LD_LIBRARY_PATH="/usr/lib32:$1/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export LD_LIBRARY_PATH
shift
exec "$@"
