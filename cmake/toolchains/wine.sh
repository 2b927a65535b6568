#!/usr/bin/env bash
# Runs a Windows program under wine, headless, as the Windows cross build's
# CMAKE_CROSSCOMPILING_EMULATOR:
#
#   wine.sh WINE WINEPREFIX DLL-FOLDER PROGRAM [ARGUMENT]...
#
# WINE is wine's loader (wine64). DLL-FOLDER (a Unix path, reached through
# wine's drive Z:) is put on the DLL search path. Wine's own messages are
# off; the program's standard streams and exit status are its own.
set -eu
[[ $# -ge 4 ]] || { echo "usage: wine.sh WINE WINEPREFIX DLL-FOLDER PROGRAM [ARGUMENT]..." >&2; exit 2; }
wine=$1
WINEPREFIX=$2
WINEPATH="Z:${3//\//\\}"
shift 3
# mscoree, mshtml: no Mono or Gecko installer. winedbg: a program that
# faults ends at once with its exception's status, as on a Windows machine
# with no debugger; scripts/cross.sh takes the debugger out of the prefix's
# registry, and this disables wine's fallback to its own.
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEPREFIX WINEPATH WINEDEBUG WINEDLLOVERRIDES
exec "$wine" "$@"
