#!/usr/bin/env bash
# Builds ZORIVEL from nothing (Release) and writes into OUTDIR (default
# build/packages):
#
#   zorivel_<version>-<revision>_<debarch>.deb   for a system whose libcob is
#       3.2 or newer of the 3.x line (Debian 13's libcob4): the module in the
#       runtime's own module folder /usr/lib/<multiarch>/gnucobol, found with
#       no setting; copybook, header, inspector and its manual page, the CMake
#       package and zorivel.pc under /usr.
#   zorivel-<version>-linux-<arch>.tar.gz        a relocatable install prefix:
#       the same files under lib/zorivel, share, include, bin, every path
#       relative, so it works unpacked in any folder and moved.
#
#   bash scripts/package.sh [OUTDIR]
#
# Both are reproducible: the same sources and SOURCE_DATE_EPOCH (default:
# the time of the last commit) give byte-identical files from any folder,
# for any user and whatever cache folder the GnuCOBOL prefix is in.
#
# A package appears under its name only when it is complete: both are
# written under temporary names in OUTDIR and renamed together at the end,
# so a run that fails or is ended leaves neither (and removes its temporary
# files). Each run has a work folder of its own, so runs at once in one
# clone do not meet.
#
# Settings (environment): SOURCE_DATE_EPOCH, ZORIVEL_DEB_REVISION (default
# 1), ZORIVEL_MAINTAINER (default: the last commit's author; Name <address>),
# ZORIVEL_PACKAGE_WORK (the folder in which each run makes its work folder,
# default build), ZORIVEL_JOBS (see scripts/provision.sh).
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
prov_name=package.sh
# The messages, the named steps and the jobs setting of the provisioning.
# shellcheck source=scripts/provision.sh
source "$root/scripts/provision.sh"

out=${1:-$root/build/packages}
prov_step="making the output folder $out"
mkdir -p -- "$out"
out=$(cd -- "$out" && pwd)

prov_step="installing what the build needs (scripts/deps.sh)"
bash "$root/scripts/deps.sh"
prov_step="providing GnuCOBOL 3.2 (scripts/gnucobol.sh)"
cob_prefix=$(bash "$root/scripts/gnucobol.sh" | tail -n 1)

# git_field VARIABLE FORMAT: sets VARIABLE to a field of the last commit (git
# log --format), or ends the script with what git said. (Not through a
# command substitution: the script must end here, in one line.)
git_field() {
  local value
  if ! value=$(git -C "$root" log -1 --format="$2" 2>&1); then
    if [[ $value == *"dubious ownership"* ]]; then
      die "git refuses to read $root: dubious ownership (the clone belongs to another user than $(id -un)); mark it safe with: git config --global --add safe.directory '$root', or set SOURCE_DATE_EPOCH and ZORIVEL_MAINTAINER"
    fi
    die "$root is not a git clone that git can read (${value%%$'\n'*}): set SOURCE_DATE_EPOCH and ZORIVEL_MAINTAINER"
  fi
  printf -v "$1" '%s' "$value"
}

[[ -n ${SOURCE_DATE_EPOCH:-} ]] || git_field SOURCE_DATE_EPOCH %ct
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH must be seconds since 1970, not '$SOURCE_DATE_EPOCH'"
export SOURCE_DATE_EPOCH LC_ALL=C TZ=UTC
umask 022

version=$(sed -n 's/^project(ZORIVEL VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[[ -n $version ]] || die "no version in CMakeLists.txt"
revision=${ZORIVEL_DEB_REVISION:-1}
[[ $revision =~ ^[0-9A-Za-z.+~]+$ ]] || die "ZORIVEL_DEB_REVISION '$revision' is not a Debian revision (digits, letters, . + ~)"
maintainer=${ZORIVEL_MAINTAINER:-}
[[ -n $maintainer ]] || git_field maintainer '%an <%ae>'
# One line, "Name <address>": the control file and the changelog take it so.
[[ $maintainer =~ ^[^[:cntrl:]\<\>]*[^[:cntrl:][:space:]\<\>][[:space:]]+\<[^[:cntrl:][:space:]\<\>]+@[^[:cntrl:][:space:]\<\>]+\>$ ]] ||
  die "the maintainer ${maintainer@Q} is not one line of the form Name <address>; set ZORIVEL_MAINTAINER"
debarch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
arch=$(uname -m)

base=${ZORIVEL_PACKAGE_WORK:-$root/build}
prov_step="making a work folder in $base"
mkdir -p -- "$base"
work=$(mktemp -d "$(cd -- "$base" && pwd)/package-work.XXXXXX")
deb_part=$(mktemp "$out/.zorivel.deb.XXXXXX")
tar_part=$(mktemp "$out/.zorivel.tar.gz.XXXXXX")
trap 'rm -rf -- "$work" "$deb_part" "$tar_part"' EXIT
# An ended run cleans up too (bash runs the EXIT trap when it exits itself).
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
prov_watched=("output folder" "$out" "work folder" "$work")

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

# fill TEMPLATE NAME=VALUE...: TEMPLATE with each @NAME@ replaced by VALUE as
# it is (no character of VALUE is special).
fill() {
  local text pair
  text=$(<"$1")
  shift
  for pair in "$@"; do
    text=${text//"@${pair%%=*}@"/"${pair#*=}"}
  done
  printf '%s\n' "$text"
}

build() {  # $1: build folder, then CMake settings
  local folder=$1
  shift
  prov_step="configuring $folder"
  cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DZORIVEL_COB_PREFIX="$cob_prefix" \
    -DZORIVEL_TESTS=OFF -DZORIVEL_BENCH=OFF -DZORIVEL_WERROR=ON "$@" >&2
  prov_step="building $folder"
  cmake --build "$folder" -j "$prov_jobs" >&2
}

# As Debian's dh_strip does; the module keeps its one dynamic symbol.
strip_binaries() {  # $1: folder
  find "$1" -type f -name '*.so' -exec strip --remove-section=.comment --remove-section=.note \
    --strip-unneeded {} +
  find "$1" -type f -path '*/bin/*' -exec strip --remove-section=.comment --remove-section=.note {} +
}

# Every file and folder with the same time, for tar and dpkg-deb.
settle() {  # $1: folder
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# ---- the Debian package ----------------------------------------------------
say "building the Debian package"
prov_step="building the Debian package"
build "$work/deb-build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" \
  -DZORIVEL_INSTALL_INTO_RUNTIME=ON -DZORIVEL_RUNTIME_MODULE_DIR="lib/$multiarch/gnucobol"
pkg=$work/debian/zorivel
prov_step="installing into $pkg"
DESTDIR=$pkg cmake --install "$work/deb-build" >&2
prov_step="making the Debian package's files in $pkg"
strip_binaries "$pkg"
gzip -9n "$pkg/usr/share/man/man1/zorivel-inspect.1"
doc=$pkg/usr/share/doc/zorivel
mkdir -p "$doc"
date_rfc=$(date -R -d "@$SOURCE_DATE_EPOCH")
year=$(date -d "@$SOURCE_DATE_EPOCH" +%Y)
fill "$root/packaging/changelog.in" VERSION="$version" REVISION="$revision" MAINTAINER="$maintainer" \
  DATE="$date_rfc" | gzip -9n >"$doc/changelog.Debian.gz"
fill "$root/packaging/copyright.in" YEAR="$year" MAINTAINER="$maintainer" >"$doc/copyright"
mkdir -p "$pkg/usr/share/lintian/overrides"
cp "$root/packaging/lintian-overrides" "$pkg/usr/share/lintian/overrides/zorivel"
find "$pkg" -type d -exec chmod 0755 {} +
find "$pkg" -type f -exec chmod 0644 {} +
chmod 0755 "$pkg/usr/bin/zorivel-inspect"

# Depends from what the binaries link: dpkg-shlibdeps reads the system's
# symbols files; libcob 3.2 is no Debian 12 package, so its entry is stated
# (the module is built for the 3.x line from 3.2 on).
mkdir -p "$work/debian"
printf 'Source: zorivel\n\nPackage: zorivel\nArchitecture: any\n' >"$work/debian/control"
echo 'libcob 4 libcob4 (>= 3.2)' >"$work/debian/shlibs.local"
prov_step="computing the package's dependencies"
depends=$(cd "$work" && dpkg-shlibdeps -O -l"$cob_prefix/lib" \
            -e "$pkg/usr/lib/$multiarch/gnucobol/ZORIVEL.so" -e "$pkg/usr/bin/zorivel-inspect" |
          sed -n 's/^shlibs:Depends=//p')
[[ $depends == *"libcob4 (>= 3.2)"* ]] || die "dpkg-shlibdeps gave no libcob4 (>= 3.2): $depends"

prov_step="writing the control files in $pkg/DEBIAN"
mkdir -p "$pkg/DEBIAN"
(cd "$pkg" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$pkg/DEBIAN/md5sums"
installed_size=$(du -sk --apparent-size --exclude=DEBIAN "$pkg" | cut -f1)
fill "$root/packaging/control.in" VERSION="$version" REVISION="$revision" ARCH="$debarch" \
  MAINTAINER="$maintainer" INSTALLED_SIZE="$installed_size" DEPENDS="$depends" MULTIARCH="$multiarch" \
  >"$pkg/DEBIAN/control"
chmod 0644 "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"
settle "$pkg"
deb=$out/zorivel_${version}-${revision}_${debarch}.deb
prov_step="writing the Debian package into $out"
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb_part" >&2

# ---- the relocatable archive ------------------------------------------------
say "building the archive"
prov_step="building the archive"
build "$work/tar-build" -DCMAKE_INSTALL_PREFIX=/opt/zorivel -DCMAKE_INSTALL_LIBDIR=lib
name=zorivel-$version-linux-$arch
stage=$work/archive/$name
prov_step="installing into $stage"
cmake --install "$work/tar-build" --prefix "$stage" >&2
prov_step="preparing the archive's files in $stage"
strip_binaries "$stage"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f ! -path '*/bin/*' -exec chmod 0644 {} +
settle "$stage"
tarball=$out/$name.tar.gz
prov_step="writing the archive into $out"
tar -C "$work/archive" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu \
  --mtime="@$SOURCE_DATE_EPOCH" -cf - "$name" | gzip -9n >"$tar_part"

# Both complete: they take their names (mktemp made them 0600).
prov_step="renaming the packages in $out"
chmod 0644 -- "$deb_part" "$tar_part"
mv -f -- "$deb_part" "$deb"
mv -f -- "$tar_part" "$tarball"
echo "$deb"
echo "$tarball"
