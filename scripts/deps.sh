#!/usr/bin/env bash
# Installs, through apt-get and by name, the Debian packages that a command of
# the project needs and that the machine lacks; installs nothing when all are
# there, so a second run asks apt nothing.
#
#   deps.sh [--run|--test|--package] [PACKAGE...]
#
#   --run      the build of the module and the inspector, and the main job
#              (scripts/run.sh)
#   --test     that and the test suite's tools (the default; scripts/test.sh,
#              scripts/check.sh)
#   --package  that of --run and the packaging tools (scripts/package.sh)
#   PACKAGE    more packages by name (scripts/cross.sh names the cross
#              compilers)
#
# Without an option the set is the one ZORIVEL_DEPS names (run, test or
# package; scripts/run.sh sets it for the build), else test.
#
# GnuCOBOL: when no GnuCOBOL of the 3.x line from 3.2 on is installed and the
# release packages one (Debian 13's gnucobol3 3.2), that package is installed;
# otherwise (Debian 12's is 3.1.2) scripts/gnucobol.sh builds 3.2 privately.
#
# Not root: the packages are installed through sudo when it needs no
# password (sudo -n); otherwise the script stops, before anything is done,
# with the one apt-get command that root can run to install them.
set -euo pipefail

set_name=${ZORIVEL_DEPS:-test}
case ${1:-} in
  --run|--test|--package) set_name=${1#--}; shift ;;
esac

# Packages whose names are the same in every supported release.
run=(cmake make g++ gcc binutils nlohmann-json3-dev
     # scripts/gnucobol.sh, for its private 3.2 build
     xz-utils libgmp-dev util-linux)
# bison, flex, help2man: the GnuCOBOL snapshots (scripts/runtimes.sh) come
# without their generated parsers, scanners and man pages.
test=("${run[@]}" python3 libgtest-dev libgmock-dev libbenchmark-dev valgrind
      clang-tidy cppcheck shellcheck dpkg-dev lintian pkg-config man-db bison flex help2man)
package=("${run[@]}" dpkg-dev)
case $set_name in
  run) packages=("${run[@]}") ;;
  test) packages=("${test[@]}") ;;
  package) packages=("${package[@]}") ;;
  *) echo "deps.sh: ZORIVEL_DEPS is '$set_name'; it takes run, test or package" >&2; exit 2 ;;
esac
packages+=("$@")

installed() {  # $1: package
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# The name the running release gives a package, of the names it had in
# different releases (Debian 13 renamed libraries for its 64-bit time_t,
# libdb5.3 to libdb5.3t64): the first with an installation candidate.
release_name() {
  local name
  for name in "$@"; do
    [[ $(apt-cache policy "$name" 2>/dev/null | awk '/Candidate:/ { print $2 }') =~ ^(|\(none\))$ ]] ||
      { echo "$name"; return; }
  done
  echo "$1"
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

# Debian 12's libcob 3.1.2, which the runtime tests unpack privately on Debian
# 12 (amd64) only (scripts/runtimes.sh), loads libdb, ncursesw and libxml2.
# They are looked for by their files, whatever their packages are called.
if [[ $set_name == test ]] &&
   [[ $(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}") == bookworm ]] &&
   [[ $(dpkg --print-architecture 2>/dev/null) == amd64 ]]; then
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)
  for need in "libdb-5.3.so libdb5.3t64 libdb5.3" "libncursesw.so.6 libncursesw6" \
              "libxml2.so.2 libxml2"; do
    read -r file names <<<"$need"
    # shellcheck disable=SC2086 # the package names, one word each
    [[ -e /usr/lib/$multiarch/$file || -e /lib/$multiarch/$file ]] || missing+=("$(release_name $names)")
  done
fi

# A GnuCOBOL of the supported line, from the release where it has one.
supported_cobol() {  # $1: a version, as cob-config or apt gives it
  [[ $1 =~ ^([0-9]+:)?3\.([0-9]+) ]] && (( BASH_REMATCH[2] >= 2 ))
}
if ! supported_cobol "$(cob-config --version 2>/dev/null || true)"; then
  candidate=$(apt-cache policy gnucobol3 2>/dev/null | awk '/Candidate:/ { print $2 }')
  if supported_cobol "$candidate" && ! installed gnucobol3; then
    missing+=(gnucobol3)
  fi
fi

[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
  else
    echo "deps.sh: these packages are missing and this user cannot install them (not root, no sudo without a password); as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
echo "deps.sh: installing ${missing[*]}" >&2
"${sudo[@]}" apt-get update -q >&2
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
  --no-install-recommends "${missing[@]}" >&2
