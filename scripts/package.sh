#!/usr/bin/env bash
# Builds ZORIVEL's packages and writes them into OUTDIR (default
# build/packages):
#
#   zorivel_<version>_<debarch>.deb, zorivel-dev_..., zorivel-inspect_...
#       the Debian packages of debian/, made by dpkg-buildpackage -b in a
#       copy of the sources, without the test run (ctest runs the suite;
#       a dpkg-buildpackage of one's own runs it too: docs/packaging.md),
#       and without the debug symbols' packages it makes too. They need the
#       Build-Depends, which only a system with libcob 3.2 or newer of the
#       3.x line has (Debian 13): where they are missing the script stops
#       before building, with what dpkg-checkbuilddeps says.
#   zorivel-<version>-linux-<arch>.tar.gz        a relocatable install prefix:
#       the module under lib/zorivel, the copybook, header, inspector and its
#       manual page, the CMake package and zorivel.pc, every path relative,
#       so it works unpacked in any folder and moved.
#
#   bash scripts/package.sh [--archive] [OUTDIR]
#
#   --archive  the archive alone (where the Debian packages cannot be built:
#              Debian 12, whose libcob is 3.1.2)
#   OUTDIR     a folder whose name begins with - is given as ./-name
#
# All are reproducible: the same sources and SOURCE_DATE_EPOCH (default: the
# date of the latest entry of debian/changelog, as dpkg-buildpackage takes
# it) give byte-identical files from any folder, for any user and locale and
# whatever cache folder the GnuCOBOL prefix is in. Nothing here needs git.
#
# A package appears under its name only when all are complete: they are
# written under temporary names in OUTDIR and renamed together at the end,
# so a run that fails or is ended leaves none (and removes its temporary
# files). Each run has a work folder of its own, so runs at once in one
# clone do not meet.
#
# Settings (environment): SOURCE_DATE_EPOCH, ZORIVEL_PACKAGE_WORK (the
# folder in which each run makes its work folder, default build),
# ZORIVEL_NO_DEPS=1 (install nothing: the caller has checked what is needed,
# as the package tests do), ZORIVEL_JOBS (see scripts/lib.sh).
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

# into_out OUT STEP COMMAND...: COMMAND, which writes into OUT; when it fails
# the script ends naming STEP, and OUT's file system when that is full.
into_out() {
  local out=$1 step=$2
  shift 2
  "$@" && return 0
  space_left "$out" || die "$step: no space left in the output folder $out"
  die "$step failed"
}

# debs ROOT WORK PARTS OUT JOBS EPOCH: the Debian packages, built in a copy
# of ROOT in WORK, copied into PARTS (a folder in OUT).
debs() {
  local root=$1 work=$2 parts=$3 out=$4 jobs=$5 epoch=$6 src deb
  # A copy without version control and build folders (any with a
  # CMakeCache.txt, and this run's work folder when it lies in the sources):
  # dpkg-buildpackage builds in the source folder and writes the packages
  # beside it.
  src=$work/debian-build/zorivel
  mkdir -p "$src"
  tar -C "$root" --exclude-vcs --exclude-tag-all=CMakeCache.txt --exclude='./build*' \
    --exclude="./${work#"$root"/}" -cf - . | tar -C "$src" -xf -
  (cd "$src" && run "$work/dpkg-buildpackage.log" "building the Debian packages (dpkg-buildpackage)" \
    env SOURCE_DATE_EPOCH="$epoch" DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -b -us -uc -Pnocheck)
  for deb in "$work/debian-build"/*.deb; do
    [[ $deb != *-dbgsym_* ]] || continue
    into_out "$out" "writing the Debian packages into $out" cp -- "$deb" "$parts/"
  done
}

# tar_gz FOLDER NAME FILE EPOCH: FOLDER/NAME as a reproducible .tar.gz FILE,
# every member dated EPOCH.
tar_gz() {
  tar -C "$1" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu --mtime="@$4" \
    -cf - "$2" | gzip -9n >"$3"
}

# archive ROOT WORK PARTS OUT JOBS COB-PREFIX VERSION EPOCH: the relocatable
# archive, built in WORK, written into PARTS (a folder in OUT).
archive() {
  local root=$1 work=$2 parts=$3 out=$4 jobs=$5 cob_prefix=$6 version=$7 epoch=$8 cflags cppflags ldflags cxxflags
  local name stage
  # Debian's build flags (hardening, -g for the stripped debug information);
  # the project's own flags come after them, its own folder maps too (so the
  # map of the current folder is left out). CMake takes no CPPFLAGS.
  debian_buildflags host cflags cppflags ldflags cxxflags
  run "$work/archive-build.log" "building the archive" \
    env CFLAGS="$cppflags $cflags" CXXFLAGS="$cppflags $cxxflags" LDFLAGS="$ldflags" SOURCE_DATE_EPOCH="$epoch" \
    cmake -S "$root" -B "$work/tar-build" -DCMAKE_BUILD_TYPE=Release -DGnuCOBOL_ROOT="$cob_prefix" \
    -DBUILD_TESTING=OFF -DZORIVEL_BENCH=OFF -DZORIVEL_WERROR=ON \
    -DCMAKE_INSTALL_PREFIX=/opt/zorivel -DCMAKE_INSTALL_LIBDIR=lib
  run "$work/archive-build.log" "building the archive" \
    env SOURCE_DATE_EPOCH="$epoch" cmake --build "$work/tar-build" -j "$jobs"
  name=zorivel-$version-linux-$(uname -m)
  stage=$work/archive/$name
  run - "installing the archive's files into $stage" cmake --install "$work/tar-build" --prefix "$stage"
  # As Debian's dh_strip does; the module keeps its one dynamic symbol.
  find "$stage" -type f -name '*.so' -exec strip --remove-section=.comment --remove-section=.note \
    --strip-unneeded {} +
  find "$stage" -type f -path '*/bin/*' -exec strip --remove-section=.comment --remove-section=.note {} +
  find "$stage" -type d -exec chmod 0755 {} +
  find "$stage" -type f ! -path '*/bin/*' -exec chmod 0644 {} +
  find "$stage" -exec touch -h -d "@$epoch" {} +
  into_out "$out" "writing the archive into $out" tar_gz "$work/archive" "$name" "$parts/$name.tar.gz" "$epoch"
}

main() {
  check_settings
  local root out make_debs=1 unmet cob_prefix epoch version base work parts jobs made
  root=$(project_root)
  jobs=$(build_jobs)
  if [[ ${1:-} == --archive ]]; then
    make_debs=0
    shift
  fi
  [[ ${1:-} != -* ]] || die "unknown option ${1@Q} (an OUTDIR that begins with - is given as ./$1)"
  out=${1:-$root/build/packages}
  mkdir -p -- "$out" || die "cannot make the output folder $out"
  out=$(cd -- "$out" && pwd)

  [[ ${ZORIVEL_NO_DEPS:-} == 1 ]] || bash "$root/scripts/deps.sh" --package
  if ((make_debs)); then
    unmet=$(cd "$root" && dpkg-checkbuilddeps -Pnocheck 2>&1) ||
      die "the Debian packages cannot be built here: ${unmet##*error: }; as root run: apt-get build-dep '$root' (Debian 13), or make the archive alone with --archive"
  fi
  cob_prefix=$(bash "$root/scripts/gnucobol.sh" | tail -n 1)

  # The setting, or else the changelog's date (as dpkg-buildpackage takes it).
  if ! epoch=$(printenv SOURCE_DATE_EPOCH) || [[ -z $epoch ]]; then
    epoch=$(dpkg-parsechangelog -l "$root/debian/changelog" -STimestamp) || die "no date in $root/debian/changelog"
  fi
  [[ $epoch =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH must be seconds since 1970, not '$epoch'"
  export LC_ALL=C.UTF-8 TZ=UTC
  umask 022
  version=$(sed -n 's/^project(ZORIVEL VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  [[ -n $version ]] || die "no version in CMakeLists.txt"

  base=${ZORIVEL_PACKAGE_WORK:-$root/build}
  mkdir -p -- "$base" || die "cannot make a work folder in $base"
  work=$(mktemp -d "$(cd -- "$base" && pwd)/package-work.XXXXXX")
  # The packages are written into a folder of OUTDIR, and renamed from there.
  parts=$(mktemp -d "$out/.package-parts.XXXXXX") || die "cannot write into the output folder $out"
  remove_at_exit "$work" "$parts"

  if ((make_debs)); then
    say "building the Debian packages"
    debs "$root" "$work" "$parts" "$out" "$jobs" "$epoch"
  fi
  say "building the archive"
  archive "$root" "$work" "$parts" "$out" "$jobs" "$cob_prefix" "$version" "$epoch"

  # All complete: they take their names.
  for made in "$parts"/*; do
    chmod 0644 -- "$made"
    mv -f -- "$made" "$out/"
    printf '%s\n' "$out/${made##*/}"
  done
}

main "$@"
