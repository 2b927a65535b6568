#!/usr/bin/env bash
# Installs, through apt-get and by name, the Debian packages that the build
# and the tests need and that the machine lacks, and the packages named as
# arguments (scripts/cross.sh names the cross compilers). Installs nothing
# when all are present.
set -euo pipefail

# bison, flex, help2man: the GnuCOBOL snapshots (scripts/runtimes.sh) come
# without their generated parsers, scanners and man pages. libdb5.3,
# libncursesw6, libxml2: what Debian 12's libcob 3.1.2, unpacked privately for
# the runtime tests, needs to load.
packages=(cmake make g++ gcc binutils xz-utils libgmp-dev python3
          libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev valgrind clang-tidy cppcheck shellcheck
          dpkg-dev lintian pkg-config man-db
          util-linux bison flex help2man libdb5.3 libncursesw6 libxml2 "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "deps.sh: installing ${missing[*]}" >&2
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null 2>&1 || { echo "deps.sh: need root to install: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
${sudo:-} apt-get update -q >&2
DEBIAN_FRONTEND=noninteractive ${sudo:-} apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}" >&2
