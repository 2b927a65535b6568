#!/usr/bin/env bash
# Builds ZORIVEL's packages and writes them into OUTDIR (default
# build/packages):
#
#   zorivel_<version>_<debarch>.deb, zorivel-dev_..., zorivel-inspect_...
#       the Debian packages of debian/, made by dpkg-buildpackage -b in a
#       copy of the sources, without the test run (ctest runs the suite;
#       a dpkg-buildpackage of one's own runs it too: docs/packaging.md),
#       and without the debug symbols' packages it makes too.
#       They need the Build-Depends, which only a system with libcob 3.2 or
#       newer of the 3.x line has (Debian 13): where they are missing the
#       script stops before building, with what dpkg-checkbuilddeps says.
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
# ZORIVEL_JOBS (see scripts/provision.sh).
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
prov_name=package.sh
# The messages, the named steps and the jobs setting of the provisioning.
# shellcheck source=scripts/provision.sh
source "$root/scripts/provision.sh"

debs=1
if [[ ${1:-} == --archive ]]; then
  debs=0
  shift
fi
[[ ${1:-} != -* ]] || die "unknown option ${1@Q} (an OUTDIR that begins with - is given as ./${1@Q})"
out=${1:-$root/build/packages}
prov_step="making the output folder $out"
mkdir -p -- "$out"
out=$(cd -- "$out" && pwd)

prov_step="installing what the build needs (scripts/deps.sh)"
bash "$root/scripts/deps.sh" --package
if ((debs)); then
  prov_step="checking the Debian packages' Build-Depends"
  unmet=$(cd "$root" && dpkg-checkbuilddeps -Pnocheck 2>&1) ||
    die "the Debian packages cannot be built here: ${unmet##*error: }; as root run: apt-get build-dep '$root' (Debian 13), or make the archive alone with --archive"
fi
prov_step="providing GnuCOBOL 3.2 (scripts/gnucobol.sh)"
cob_prefix=$(bash "$root/scripts/gnucobol.sh" | tail -n 1)

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$root/debian/changelog" -STimestamp) ||
    die "no date in $root/debian/changelog"
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH must be seconds since 1970, not '$SOURCE_DATE_EPOCH'"
export SOURCE_DATE_EPOCH LC_ALL=C.UTF-8 TZ=UTC
umask 022

version=$(sed -n 's/^project(ZORIVEL VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[[ -n $version ]] || die "no version in CMakeLists.txt"
arch=$(uname -m)

base=${ZORIVEL_PACKAGE_WORK:-$root/build}
prov_step="making a work folder in $base"
mkdir -p -- "$base"
work=$(mktemp -d "$(cd -- "$base" && pwd)/package-work.XXXXXX")
parts=()
trap 'rm -rf -- "$work" "${parts[@]}"' EXIT
# An ended run cleans up too (bash runs the EXIT trap when it exits itself).
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
prov_watched=("output folder" "$out" "work folder" "$work")

# part NAME: a temporary file in OUTDIR that takes the name NAME at the end.
names=()
part() {
  parts+=("$(mktemp "$out/.$1.XXXXXX")")
  names+=("$1")
}

# ---- the Debian packages -----------------------------------------------------
if ((debs)); then
  say "building the Debian packages"
  # A copy without version control and build folders (any with a
  # CMakeCache.txt, this run's work folder among them when it lies in the
  # sources): dpkg-buildpackage builds in the source folder and writes the
  # packages beside it.
  src=$work/debian-build/zorivel-$version
  prov_step="copying the sources into $src"
  mkdir -p "$src"
  tar -C "$root" --exclude-vcs --exclude-tag-all=CMakeCache.txt --exclude='./build*' \
    --exclude="./${work#"$root"/}" -cf - . | tar -C "$src" -xf -
  prov_step="building the Debian packages (dpkg-buildpackage, log in $work/dpkg-buildpackage.log)"
  (cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=$prov_jobs" dpkg-buildpackage -b -us -uc -Pnocheck) \
    >"$work/dpkg-buildpackage.log" 2>&1 || {
    tail -n 30 "$work/dpkg-buildpackage.log" >&2
    die "dpkg-buildpackage failed (the end of its log above)"
  }
  # The debug symbols' packages (*-dbgsym) stay with a dpkg-buildpackage of
  # one's own.
  prov_step="writing the Debian packages into $out"
  for deb in "$work/debian-build"/*.deb; do
    [[ $deb != *-dbgsym_* ]] || continue
    part "${deb##*/}"
    cp -- "$deb" "${parts[-1]}"
  done
fi

# ---- the relocatable archive ------------------------------------------------
# Debian's build flags (hardening, -g for the stripped debug information);
# the project's own flags come after them, its own folder maps too (so the
# map of the current folder is left out). CMake takes no CPPFLAGS.
prov_step="reading Debian's build flags"
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
CFLAGS=$(dpkg-buildflags --get CFLAGS)
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS)
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
unset DEB_BUILD_MAINT_OPTIONS
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS" LDFLAGS

say "building the archive"
prov_step="configuring $work/tar-build"
cmake -S "$root" -B "$work/tar-build" -DCMAKE_BUILD_TYPE=Release -DGnuCOBOL_ROOT="$cob_prefix" \
  -DBUILD_TESTING=OFF -DZORIVEL_BENCH=OFF -DZORIVEL_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/opt/zorivel -DCMAKE_INSTALL_LIBDIR=lib >&2
prov_step="building $work/tar-build"
cmake --build "$work/tar-build" -j "$prov_jobs" >&2
name=zorivel-$version-linux-$arch
stage=$work/archive/$name
prov_step="installing into $stage"
cmake --install "$work/tar-build" --prefix "$stage" >&2
prov_step="preparing the archive's files in $stage"
# As Debian's dh_strip does; the module keeps its one dynamic symbol.
find "$stage" -type f -name '*.so' -exec strip --remove-section=.comment --remove-section=.note \
  --strip-unneeded {} +
find "$stage" -type f -path '*/bin/*' -exec strip --remove-section=.comment --remove-section=.note {} +
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f ! -path '*/bin/*' -exec chmod 0644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
part "$name.tar.gz"
prov_step="writing the archive into $out"
tar -C "$work/archive" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu \
  --mtime="@$SOURCE_DATE_EPOCH" -cf - "$name" | gzip -9n >"${parts[-1]}"

# All complete: they take their names (mktemp made them 0600).
prov_step="renaming the packages in $out"
chmod 0644 -- "${parts[@]}"
for i in "${!parts[@]}"; do
  mv -f -- "${parts[i]}" "$out/${names[i]}"
  echo "$out/${names[i]}"
done
parts=()
