#!/usr/bin/env bash
# Installs, through apt-get and by name, the Debian packages that a command of
# the project needs and that the machine lacks; installs nothing when all are
# there, so a second run asks apt nothing.
#
#   deps.sh [--check] [--run|--test|--package] [PACKAGE...]
#
#   --check    installs nothing and asks nothing of apt-get or sudo: prints
#              the packages of the set that are missing, one a line, and
#              exits 1 when there is any, 0 otherwise (for the tests, which
#              never install: they skip, naming them)
#   --run      the build of the module and the inspector, and the main job
#              (scripts/run.sh)
#   --test     that and the test suite's tools (the default; scripts/test.sh,
#              scripts/check.sh)
#   --package  that of --run and the packaging tools (scripts/package.sh)
#   PACKAGE    more packages by name (scripts/cross.sh names the cross
#              compilers); NAME:ARCH is one of another dpkg architecture
#              (wine32:i386), which is then added to dpkg first
#
# Without an option the set is the one ZORIVEL_DEPS names (run, test or
# package; scripts/run.sh sets it for the build), else test.
#
# GnuCOBOL: when no GnuCOBOL of the supported range (cmake/gnucobol-range.txt)
# is installed and the release packages one (Debian 13's gnucobol3 3.2), that
# package is installed; otherwise (Debian 12's is 3.1.2) scripts/gnucobol.sh
# builds the pinned one privately.
#
# Not root: the packages are installed through sudo when sudo lets this user
# run the two apt-get commands without a password (asked with sudo -n -l for
# the very commands); otherwise the script stops, before anything is done,
# with the commands that root can run to install them.
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

# Packages whose names are the same in every supported release.
readonly -a run_set=(cmake make g++ gcc binutils nlohmann-json3-dev
  # scripts/gnucobol.sh, for its private build
  xz-utils libgmp-dev util-linux)
# bison, flex, help2man: the GnuCOBOL snapshots (scripts/runtimes.sh) come
# without their generated parsers, scanners and man pages. debhelper and
# locales: the package tests build the Debian packages (where the release
# has their libcob) and build them again under another locale.
readonly -a test_set=("${run_set[@]}" python3 libgtest-dev libgmock-dev libbenchmark-dev valgrind
  clang-tidy cppcheck shellcheck dpkg-dev debhelper lintian locales pkg-config man-db bison flex help2man)
# debhelper: the Debian packages' build (dpkg-buildpackage).
readonly -a package_set=("${run_set[@]}" dpkg-dev debhelper)

# packages SET: the packages of SET (run, test or package), one a line.
packages() {
  case $1 in
    run) printf '%s\n' "${run_set[@]}" ;;
    test) printf '%s\n' "${test_set[@]}" ;;
    package) printf '%s\n' "${package_set[@]}" ;;
    *) die "ZORIVEL_DEPS is '$1'; it takes run, test or package" ;;
  esac
}

installed() {  # $1: package
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# candidate PACKAGE: the version apt would install, or "".
candidate() {
  apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ && $2 != "(none)" { print $2 }'
}

# release_name NAME...: the name the running release gives a package, of the
# names it had in different releases (Debian 13 renamed libraries for its
# 64-bit time_t, libdb5.3 to libdb5.3t64): the first with an installation
# candidate.
release_name() {
  local name
  for name; do
    [[ -z $(candidate "$name") ]] || { printf '%s\n' "$name"; return; }
  done
  printf '%s\n' "$1"
}

# old_runtime_libraries: the libraries that Debian 12's libcob 3.1.2 loads
# (libdb, ncursesw, libxml2), which the runtime tests unpack privately on
# Debian 12 (amd64) only (scripts/runtimes.sh); prints the packages of those
# that are missing. They are looked for by their files, whatever their
# packages are called.
old_runtime_libraries() {
  [[ $(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}") == bookworm ]] || return 0
  [[ $(dpkg --print-architecture 2>/dev/null) == amd64 ]] || return 0
  local multiarch entry file names
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)
  for entry in "libdb-5.3.so libdb5.3t64 libdb5.3" "libncursesw.so.6 libncursesw6" "libxml2.so.2 libxml2"; do
    read -r file names <<<"$entry"
    # shellcheck disable=SC2086 # the package names, one word each
    [[ -e /usr/lib/$multiarch/$file || -e /lib/$multiarch/$file ]] || release_name $names
  done
}

# missing SET PACKAGE...: the packages of SET and the PACKAGEs that are not
# installed, one a line; and the release's GnuCOBOL when none of the range is
# installed and the release has one.
missing() {
  local set=$1 p
  shift
  for p in $(packages "$set") "$@"; do
    installed "$p" || printf '%s\n' "$p"
  done
  [[ $set != test ]] || old_runtime_libraries
  if ! cob_supported "$(cob-config --version 2>/dev/null || true)" &&
     cob_supported "$(candidate gnucobol3)" && ! installed gnucobol3; then
    echo gnucobol3
  fi
}

# foreign_architectures PACKAGE...: the dpkg architectures that the
# packages named NAME:ARCH are of and dpkg does not have yet, one a line.
foreign_architectures() {
  local p native
  native=$(dpkg --print-architecture)
  for p; do
    [[ $p == *:* && ${p#*:} != "$native" ]] || continue
    dpkg --print-foreign-architectures | grep -qxF -- "${p#*:}" || printf '%s\n' "${p#*:}"
  done | sort -u
}

# may_add_architectures ARCH...: sudo lets this user add each to dpkg
# without a password.
may_add_architectures() {
  local arch
  for arch; do
    sudo -n -l dpkg --add-architecture "$arch" >/dev/null 2>&1 || return 1
  done
}

main() {
  local set=${ZORIVEL_DEPS:-test} check=false list
  local arch hint
  local -a missing sudo=() update install arches
  while (( $# )); do
    case $1 in
      --check) check=true; shift ;;
      --run|--test|--package) set=${1#--}; shift ;;
      -*) die "usage: deps.sh [--check] [--run|--test|--package] [PACKAGE...]" ;;
      *) break ;;
    esac
  done
  packages "$set" >/dev/null
  list=$(missing "$set" "$@")
  mapfile -t missing < <(printf '%s' "$list" | sed '/^$/d')
  (( ${#missing[@]} )) || return 0
  if "$check"; then
    printf '%s\n' "${missing[@]}"
    return 1
  fi
  update=(apt-get update -q)
  install=(apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}")
  mapfile -t arches < <(foreign_architectures "${missing[@]}")
  if [[ $(id -u) -ne 0 ]]; then
    # sudo resets the environment: debconf then takes its defaults, as its
    # standard input is no terminal.
    if command -v sudo >/dev/null 2>&1 && sudo -n -l "${update[@]}" >/dev/null 2>&1 &&
       sudo -n -l "${install[@]}" >/dev/null 2>&1 && may_add_architectures "${arches[@]}"; then
      sudo=(sudo -n)
    else
      hint=
      for arch in "${arches[@]}"; do hint+="dpkg --add-architecture $arch && "; done
      (( ! ${#arches[@]} )) || hint+="apt-get update && "
      die "these packages are missing and this user cannot install them (not root, and sudo does not let it run apt-get without a password); as root run: ${hint}apt-get install ${missing[*]}"
    fi
  fi
  for arch in "${arches[@]}"; do
    say "adding the dpkg architecture $arch"
    "${sudo[@]}" dpkg --add-architecture "$arch"
  done
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" "${update[@]}" >&2 </dev/null
  "${sudo[@]}" "${install[@]}" >&2 </dev/null
}

main "$@"
