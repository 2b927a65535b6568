#!/usr/bin/env bash
# Yields a GnuCOBOL 3.2 prefix (libcob, libcob.h, cobc, cob-config) and prints it
# on the last line of standard output.
#
#   1. A system GnuCOBOL 3.2 or newer (cob-config on PATH) is used as it is.
#   2. Otherwise Debian 13's gnucobol3 3.2 source tarball is fetched through a
#      private apt configuration (the system's apt sources are never touched and
#      no Debian 13 binary is installed), checked against a pinned sha256, and
#      built into a prefix under the cache folder, once per machine.
#
# Settings (environment):
#   ZORIVEL_CACHE   cache folder (default: ${XDG_CACHE_HOME:-$HOME/.cache}/zorivel)
#   ZORIVEL_MIRROR  Debian mirror to read the source from (default: the first
#                   Debian repository of the system's apt configuration)
set -euo pipefail

readonly tarball=gnucobol3_3.2.orig.tar.xz
readonly tarball_sha256=3bb48af46ced4779facf41fdc2ee60e4ccb86eaa99d010b36685315df39c2ee2
readonly suite=trixie

say() { printf 'gnucobol.sh: %s\n' "$*" >&2; }
die() { say "error: $*"; exit 1; }

# "3.2.0" -> 30200; anything unreadable -> 0.
version_number() {
  local major minor patch
  IFS=. read -r major minor patch _ <<<"$1"
  [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]] || { echo 0; return; }
  [[ ${patch:-0} =~ ^[0-9]+$ ]] || patch=0
  echo $((major * 10000 + minor * 100 + ${patch:-0}))
}

usable_prefix() {  # $1: cob-config; prints the prefix when it is 3.2 or newer
  local config=$1 version
  version=$("$config" --version 2>/dev/null) || return 1
  (( $(version_number "$version") >= 30200 )) || return 1
  "$config" --prefix
}

if command -v cob-config >/dev/null 2>&1; then
  if prefix=$(usable_prefix "$(command -v cob-config)"); then
    say "using the system GnuCOBOL $(cob-config --version) in $prefix"
    echo "$prefix"
    exit 0
  fi
  system_version=$(cob-config --version 2>/dev/null || echo '?')
fi

cache=${ZORIVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zorivel}
prefix=$cache/gnucobol-3.2
stamp=$prefix/.complete
if [[ -f $stamp && -x $prefix/bin/cob-config ]] && usable_prefix "$prefix/bin/cob-config" >/dev/null; then
  echo "$prefix"
  exit 0
fi

[[ -n ${system_version:-} ]] && say "the system GnuCOBOL $system_version is older than 3.2; building 3.2"
for tool in apt-get sha256sum tar make cc; do
  command -v "$tool" >/dev/null 2>&1 ||
    die "'$tool' is missing; install GnuCOBOL 3.2 or newer, or the build tools (apt-get install build-essential xz-utils)"
done
if [[ ! -e /usr/include/gmp.h && ! -e /usr/include/$(gcc -dumpmachine 2>/dev/null)/gmp.h ]]; then
  say "libgmp-dev is missing; installing it"
  apt-get install -y --no-install-recommends libgmp-dev >&2 ||
    die "libgmp-dev could not be installed (apt-get install libgmp-dev)"
fi

mirror=${ZORIVEL_MIRROR:-}
if [[ -z $mirror ]]; then
  mirror=$(apt-get indextargets --format '$(LABEL) $(REPO_URI)' 2>/dev/null |
           awk '$1 == "Debian" { print $2; exit }')
fi
[[ -n $mirror ]] ||
  die "no Debian mirror in the system's apt configuration; set ZORIVEL_MIRROR or install GnuCOBOL 3.2 or newer"

work=$cache/apt
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
: >"$work/status"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" >"$work/sources.list"
apt_opts=(
  -o "Dir::Etc::SourceList=$work/sources.list"
  -o "Dir::Etc::SourceParts=/nonexistent"
  -o "Dir::State::Lists=$work/lists"
  -o "Dir::State::status=$work/status"
  -o "Dir::Cache=$work/cache"
  -o "APT::Sandbox::User=root"
  -q
)

if ! echo "$tarball_sha256  $work/src/$tarball" | sha256sum --check --status 2>/dev/null; then
  say "fetching the $suite source of gnucobol3 from $mirror"
  apt-get "${apt_opts[@]}" update >&2 ||
    die "apt-get update of the private source list failed (mirror $mirror)"
  rm -f "$work/src/$tarball"
  (cd "$work/src" && apt-get "${apt_opts[@]}" source --tar-only --download-only gnucobol3 >&2) ||
    die "could not fetch Debian $suite's gnucobol3 source from $mirror (is the mirror reachable?); install GnuCOBOL 3.2 or newer, or set ZORIVEL_MIRROR"
  echo "$tarball_sha256  $work/src/$tarball" | sha256sum --check --status ||
    die "$tarball does not have the pinned sha256 $tarball_sha256"
fi

build=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$build"' EXIT
tar -xf "$work/src/$tarball" -C "$build"
src=$(find "$build" -mindepth 1 -maxdepth 1 -type d | head -n 1)
say "building GnuCOBOL 3.2 into $prefix (about a minute)"
(
  cd "$src"
  ./configure --prefix="$prefix" --without-db --without-curses \
    --without-xml2 --without-json --disable-nls >"$build/configure.log" 2>&1 ||
    { tail -n 30 "$build/configure.log" >&2; exit 1; }
  make -j"$(nproc)" >"$build/make.log" 2>&1 || { tail -n 30 "$build/make.log" >&2; exit 1; }
  rm -rf "$prefix"
  make install >"$build/install.log" 2>&1 || { tail -n 30 "$build/install.log" >&2; exit 1; }
) || die "the GnuCOBOL 3.2 build failed (log above)"
usable_prefix "$prefix/bin/cob-config" >/dev/null || die "the built prefix $prefix does not report version 3.2"
echo "$tarball_sha256" >"$stamp"
echo "$prefix"
