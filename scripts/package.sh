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
# the time of the last commit) give byte-identical files from any folder.
# Settings (environment): SOURCE_DATE_EPOCH, ZORIVEL_DEB_REVISION (default
# 1), ZORIVEL_MAINTAINER (default: the last commit's author),
# ZORIVEL_PACKAGE_WORK (scratch folder, default build/package-work; emptied).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/packages}
mkdir -p "$out"
out=$(cd "$out" && pwd)

say() { printf 'package.sh: %s\n' "$*" >&2; }
die() { say "error: $*"; exit 1; }

bash "$root/scripts/deps.sh" --package
cob_prefix=$(bash "$root/scripts/gnucobol.sh" | tail -n 1)

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
    die "not a git clone: set SOURCE_DATE_EPOCH"
fi
export SOURCE_DATE_EPOCH LC_ALL=C TZ=UTC
umask 022

version=$(sed -n 's/^project(ZORIVEL VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[[ -n $version ]] || die "no version in CMakeLists.txt"
revision=${ZORIVEL_DEB_REVISION:-1}
maintainer=${ZORIVEL_MAINTAINER:-$(git -C "$root" log -1 --format='%an <%ae>' 2>/dev/null || true)}
[[ -n $maintainer ]] || die "not a git clone: set ZORIVEL_MAINTAINER (Name <address>)"
debarch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
arch=$(uname -m)

work=${ZORIVEL_PACKAGE_WORK:-$root/build/package-work}
rm -rf "$work"
mkdir -p "$work"

# Debian's build flags (hardening, -g for the stripped debug information);
# the project's own flags come after them. CMake takes no CPPFLAGS.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS" LDFLAGS

build() {  # $1: build folder, then CMake settings
  local folder=$1
  shift
  cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DZORIVEL_COB_PREFIX="$cob_prefix" \
    -DZORIVEL_TESTS=OFF -DZORIVEL_BENCH=OFF -DZORIVEL_WERROR=ON \
    -DZORIVEL_INSPECT_BUILD_FOLDER=OFF "$@" >&2
  cmake --build "$folder" -j "$(($(nproc) < 8 ? $(nproc) : 8))" >&2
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
build "$work/deb-build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" \
  -DZORIVEL_INSTALL_INTO_RUNTIME=ON -DZORIVEL_RUNTIME_MODULE_DIR="lib/$multiarch/gnucobol"
pkg=$work/debian/zorivel
DESTDIR=$pkg cmake --install "$work/deb-build" >&2
strip_binaries "$pkg"
gzip -9n "$pkg/usr/share/man/man1/zorivel-inspect.1"
doc=$pkg/usr/share/doc/zorivel
mkdir -p "$doc"
date_rfc=$(date -R -d "@$SOURCE_DATE_EPOCH")
sed -e "s/@VERSION@/$version/g" -e "s/@REVISION@/$revision/g" -e "s/@MAINTAINER@/$maintainer/g" \
  -e "s/@DATE@/$date_rfc/g" -e "s/@YEAR@/$(date -d "@$SOURCE_DATE_EPOCH" +%Y)/g" \
  "$root/packaging/changelog.in" | gzip -9n >"$doc/changelog.Debian.gz"
sed -e "s/@YEAR@/$(date -d "@$SOURCE_DATE_EPOCH" +%Y)/g" -e "s/@MAINTAINER@/$maintainer/g" \
  "$root/packaging/copyright.in" >"$doc/copyright"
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
depends=$(cd "$work" && dpkg-shlibdeps -O -l"$cob_prefix/lib" \
            -e "$pkg/usr/lib/$multiarch/gnucobol/ZORIVEL.so" -e "$pkg/usr/bin/zorivel-inspect" |
          sed -n 's/^shlibs:Depends=//p')
[[ $depends == *"libcob4 (>= 3.2)"* ]] || die "dpkg-shlibdeps gave no libcob4 (>= 3.2): $depends"

mkdir -p "$pkg/DEBIAN"
(cd "$pkg" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$pkg/DEBIAN/md5sums"
installed_size=$(du -sk --apparent-size --exclude=DEBIAN "$pkg" | cut -f1)
sed -e "s/@VERSION@/$version/g" -e "s/@REVISION@/$revision/g" -e "s/@ARCH@/$debarch/g" \
  -e "s/@MAINTAINER@/$maintainer/g" -e "s/@INSTALLED_SIZE@/$installed_size/g" \
  -e "s/@DEPENDS@/$depends/g" -e "s|@MULTIARCH@|$multiarch|g" \
  "$root/packaging/control.in" >"$pkg/DEBIAN/control"
chmod 0644 "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"
settle "$pkg"
deb=$out/zorivel_${version}-${revision}_${debarch}.deb
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb" >&2

# ---- the relocatable archive ------------------------------------------------
say "building the archive"
build "$work/tar-build" -DCMAKE_INSTALL_PREFIX=/opt/zorivel -DCMAKE_INSTALL_LIBDIR=lib
name=zorivel-$version-linux-$arch
stage=$work/archive/$name
cmake --install "$work/tar-build" --prefix "$stage" >&2
strip_binaries "$stage"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f ! -path '*/bin/*' -exec chmod 0644 {} +
settle "$stage"
tarball=$out/$name.tar.gz
tar -C "$work/archive" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu \
  --mtime="@$SOURCE_DATE_EPOCH" -cf - "$name" | gzip -9n >"$tarball"

rm -rf "$work"
echo "$deb"
echo "$tarball"
