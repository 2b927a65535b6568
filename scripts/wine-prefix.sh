#!/usr/bin/env bash
# Provides the wine prefix in which a Windows target's programs run, and
# prints it on the last line of standard output:
#
#   bash scripts/wine-prefix.sh TARGET
#
# Made once per target, wine version and kind (64-bit, or mixed 32/64-bit
# where wine32 is installed) into <cache>/<target>/wine under the
# cache's lock, in a build.* folder, and renamed into place when complete
# (scripts/lib.sh). Without a debugger to start, a program that faults ends
# at once, as on a Windows machine with none, instead of waiting for wine's
# debugger. A prefix whose registry or Windows folder is damaged is made
# again.
#
# Settings (environment): ZORIVEL_CACHE, ZORIVEL_LOCK_TIMEOUT (scripts/lib.sh).
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

# wine_prefix_kind: what wineboot makes here: a mixed 32/64-bit prefix
# where wine32 is installed beside wine64 (the i686 programs need it), else
# a 64-bit one; a prefix made before wine32 came is made again.
wine_prefix_kind() {
  local wine32
  wine32=$(dpkg-query -W -f='${Status} ${Version}' wine32:i386 2>/dev/null) || wine32=
  if [[ $wine32 == 'install ok installed '* ]]; then
    printf 'mixed 32/64-bit (wine32 %s)\n' "${wine32##* }"
  else
    printf '64-bit\n'
  fi
}

# make_prefix LOADER PREFIX: a new wine prefix in PREFIX; its server has
# ended when this returns.
make_prefix() {
  wine_in "$2" "$1" wineboot --init &&
    wine_in "$2" "$1" reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f &&
    wine_in "$2" wineserver -w
}

# make_wine LOADER PREFIX WORK: the prefix made in WORK; prints it.
make_wine() {
  say "making the wine prefix $2"
  run "$3/wine.log" "making a wine prefix in $3/wine" make_prefix "$1" "$3/wine"
  printf '%s\n' "$3/wine"
}

main() {
  check_settings
  [[ $# -eq 1 ]] || die "usage: wine-prefix.sh TARGET"
  local triple cache prefix loader package key
  triple=$(target_triple "$1")
  cache=$(cache_dir)
  prefix=$(target_cache "$triple")/wine
  loader=$(wine_loader "$triple")
  [[ -x $loader ]] || die "$loader is missing (its package is in $(target_toolchain "$triple")'s '# packages:')"
  package=$(dpkg-query -S "$loader" 2>/dev/null | cut -d: -f1) || package=
  [[ -n $package ]] || die "no Debian package has $loader"
  key="$package $(dpkg-query -W -f='${Version}' "$package") $(wine_prefix_kind)"
  # A server that still serves a stale or damaged prefix would write into
  # it, and it is found through the prefix's folder: stopped before provide
  # removes that.
  usable "$prefix" "$key" wine_prefix_check || [[ ! -e $prefix ]] || wine_in "$prefix" wineserver -k 2>/dev/null || true
  provide "$cache" "$prefix" "$key" wine_prefix_check make_wine "$loader" "$prefix"
}

main "$@"
