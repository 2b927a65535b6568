#!/usr/bin/env bash
# Provides the GnuCOBOL runtimes beside the 3.2 one that the runtime tests
# (CTest label "runtimes") run the module under, and prints the prefix on the
# last line of standard output:
#
#   runtimes.sh 3.3-dev         the 3.x development snapshot, built once per machine
#   runtimes.sh 4.0-dev         the 4.x development snapshot, built once per machine
#   runtimes.sh 3.1.2-debian12  Debian 12's libcob4, libcob4-dev and gnucobol3,
#                               fetched by name through a private apt configuration,
#                               sha256 pinned, unpacked (not installed) into the cache
#   runtimes.sh 3.2-multiarch   3.2 in Debian's layout (gnucobol.sh --multiarch)
#   runtimes.sh --cmake-args    all of them, as -DZORIVEL_RUNTIME_...=<prefix> lines
#                               for the CMake configuration (an empty value for one
#                               that this machine cannot have; the tests say why)
#
# Exit status 77: the runtime cannot be had here (no snapshots, not Debian 12
# on x86_64) or is the build's own (3.2-multiarch where that is in Debian's
# layout); the reason is on standard error. No tool that these scripts run
# ends with 77, so a failure of a step is never taken for it; a failure ends
# the script with status 1, naming the step, and nothing is handed out.
#
# Settings (environment): ZORIVEL_RUNTIMES_DIR, the snapshots' folder
# (default: ../shared/runtimes beside the project folder); the cache and apt
# settings of scripts/lib.sh.
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

readonly unavailable_status=77
unavailable() { say "$*"; exit "$unavailable_status"; }

declare -rA snapshot_sha256=(
  [3.3-dev]=19bdc0a59e6c00e02a8f7463df0eb8e9d848129a5067ef5265a2141a6748e08c
  [4.0-dev]=74897fc048cb2e362fc66369861b58908dd235985165d3fc2f7fe15058df3d81
)

# Debian 12's GnuCOBOL 3.1.2, as the bookworm archive has it for amd64.
readonly old_version=3.1.2-5+b1
declare -rA old_deb_sha256=(
  [libcob4]=22ff611db215f06facb7eeff60e0744179e5bd71260d3eb5a25b2748b85303ed
  [libcob4-dev]=773bc5b53c1cdcfbd50ddd8f5d1ccf0335c60d6e4e94c1e68b939e0c217a7114
  [gnucobol3]=e1a586e238ff26efd79dc037325531da897cee56439642bcde46842d0bd13529
)

# snapshots: the snapshots' folder.
snapshots() {
  printf '%s\n' "${ZORIVEL_RUNTIMES_DIR:-$(dirname -- "$(project_root)")/shared/runtimes}"
}

# make_snapshot NAME TARBALL SHA256 PREFIX CFLAGS CPPFLAGS LDFLAGS WORK: the
# snapshot NAME, checked against its pin, staged in WORK; prints the staged
# prefix.
make_snapshot() {
  local name=$1 tarball=$2 sha=$3 prefix=$4 work=$8
  grep -qE "^$sha [ *]${tarball##*/}\$" "${tarball%/*}/SHA256SUMS" 2>/dev/null ||
    die "${tarball%/*}/SHA256SUMS does not list ${tarball##*/} with the sha256 this script expects ($sha)"
  sha256_ok "$tarball" "$sha" || die "$tarball does not have its sha256 $sha"
  say "building GnuCOBOL $name into $prefix (about 35 s on 15 cores)"
  # The runtime, the compiler and their files; not the manual and the test
  # suite, which would need texinfo and autoconf.
  autotools_build "$work" "$prefix" "$tarball" "${cob_configure[@]}" \
    CFLAGS="$5" CPPFLAGS="$6" LDFLAGS="$7" -- SUBDIRS=". lib libcob bin cobc config copy"
  printf '%s\n' "$work/stage$prefix"
}

snapshot() {  # $1: 3.3-dev or 4.0-dev
  local file=gnucobol-$1.tar.xz sha=${snapshot_sha256[$1]} cache prefix key folder
  local cflags cppflags ldflags
  cache=$(cache_dir)
  prefix=$cache/gnucobol-$1
  folder=$(snapshots)
  debian_buildflags host cflags cppflags ldflags
  key="$sha $(cob_flags_key "$cflags" "$cppflags" "$ldflags")"
  usable "$prefix" "$key" || [[ -f $folder/$file ]] ||
    unavailable "no $file in $folder: put the GnuCOBOL snapshots there or name their folder in ZORIVEL_RUNTIMES_DIR"
  provide "$cache" "$prefix" "$key" cob_check \
    make_snapshot "$1" "$folder/$file" "$sha" "$prefix" "$cflags" "$cppflags" "$ldflags"
}

# The unpacked packages are a tree rooted like /, with the prefix in usr/.
# Two files are made to fit their new place: cob-config names the tree's
# prefix and its include folder (Debian's leaves out /usr/include), and bin/cobc becomes a wrapper that points the compiler at the
# tree's configuration, copybooks, header and library (it would use /usr's).
relocate_old() {  # $1: unpacked tree, $2: its final place
  local usr=$1/usr final=$2/usr multiarch
  multiarch=$(gcc -dumpmachine)
  run - "fitting Debian 12's cob-config in $1 to $2" sed -i -e "s|^prefix=/usr\$|prefix=$final|" -e "s|^cflags=\"|cflags=\"-I$final/include |" \
    "$usr/bin/cob-config"
  run - "fitting Debian 12's cobc in $1 to $2" mv -- "$usr/bin/cobc" "$usr/bin/cobc.bin"
  cat >"$usr/bin/cobc" <<WRAPPER
#!/bin/sh
# Debian 12's cobc $old_version, unpacked into $2 rather than installed.
export COB_CONFIG_DIR="$2/etc/gnucobol"
export COB_COPY_DIR="$final/share/gnucobol/copy"
export COB_CFLAGS="\$("$final/bin/cob-config" --cflags)"
export COB_LIBS="\$("$final/bin/cob-config" --libs)"
export LD_LIBRARY_PATH="$final/lib/$multiarch\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}"
exec "$final/bin/cobc.bin" "\$@"
WRAPPER
  chmod +x "$usr/bin/cobc"
}

# old_check TREE: the GnuCOBOL of the unpacked tree TREE works.
old_check() {
  cob_check "$1/usr"
}

# make_old CACHE TREE WORK: Debian 12's packages, downloaded into the cache
# where missing and checked against their pins, unpacked in WORK/tree and
# fitted to TREE; prints WORK/tree.
make_old() {
  local cache=$1 tree=$2 work=$3 mirror deb lib p
  local apt=$cache/apt-bookworm debs=$cache/apt-bookworm/debs
  local -a missing=() opts=()
  run - "making $debs" mkdir -p -- "$debs"
  for p in "${!old_deb_sha256[@]}"; do
    sha256_ok "$debs/${p}_${old_version}_amd64.deb" "${old_deb_sha256[$p]}" || missing+=("$p")
  done
  if (( ${#missing[@]} )); then
    mirror=$(apt_mirror)
    apt_private "$apt" "$mirror" "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] @MIRROR@ bookworm main"
    mapfile -t opts < <(apt_options "$apt")
    say "fetching Debian 12's ${missing[*]} $old_version from $mirror"
    apt_run "apt-get update of the private bookworm list failed" "$mirror" "${opts[@]}" update
    (
      cd -- "$debs" || die "cannot enter $debs"
      apt_run "could not download Debian 12's ${missing[*]} into $debs" "$mirror" "${opts[@]}" \
        download "${missing[@]/%/=$old_version}"
    )
  fi
  run - "making $work/tree" mkdir -- "$work/tree"
  for p in "${!old_deb_sha256[@]}"; do
    deb=$debs/${p}_${old_version}_amd64.deb
    [[ -f $deb ]] || die "apt-get download $p=$old_version gave no $deb"
    sha256_ok "$deb" "${old_deb_sha256[$p]}" ||
      die "$deb does not have the pinned sha256 ${old_deb_sha256[$p]} (its sha256 is $(sha256sum -- "$deb" | cut -d' ' -f1))"
    run "$work/unpack.log" "unpacking ${deb##*/} into $work/tree" dpkg-deb -x "$deb" "$work/tree"
  done
  relocate_old "$work/tree" "$tree"
  lib=$work/tree/usr/lib/$(gcc -dumpmachine)/libcob.so.4
  if ldd "$lib" | grep -q 'not found'; then
    die "Debian 12's libcob4 needs libraries that are missing: $(ldd "$lib" | awk '/not found/ { print $1 }' | tr '\n' ' ')(bash scripts/deps.sh installs them)"
  fi
  printf '%s\n' "$work/tree"
}

old_runtime() {
  local cache tree key="$old_version" p codename arch
  cache=$(cache_dir)
  tree=$cache/gnucobol-3.1.2-debian12
  for p in "${!old_deb_sha256[@]}"; do key+=" ${old_deb_sha256[$p]}"; done
  if ! usable "$tree" "$key" old_check; then
    codename=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
    arch=$(dpkg --print-architecture 2>/dev/null || echo '?')
    [[ $codename == bookworm && $arch == amd64 ]] ||
      unavailable "Debian 12's GnuCOBOL $old_version is provided on Debian 12 (amd64) only; this system is '${codename:-?}' on '$arch'"
  fi
  provide "$cache" "$tree" "$key" old_check make_old "$cache" "$tree" >/dev/null
  printf '%s\n' "$tree/usr"
}

# Where the build's own GnuCOBOL is already in Debian's layout (Debian 13's
# gnucobol3 in /usr), the whole suite in ./build is the test of that layout,
# and nothing is built for it.
multiarch_runtime() {
  local main root
  root=$(project_root)
  main=$(bash "$root/scripts/gnucobol.sh" | tail -n 1)
  [[ " $("$main/bin/cob-config" --libs) " == *" -L$main/lib/$(gcc -dumpmachine) "* ]] &&
    unavailable "the build's own GnuCOBOL in $main is in Debian's layout: the whole suite runs against it"
  bash "$root/scripts/gnucobol.sh" --multiarch
}

provide_runtime() {
  case $1 in
    3.3-dev|4.0-dev) snapshot "$1" ;;
    3.1.2-debian12) old_runtime ;;
    3.2-multiarch) multiarch_runtime ;;
    *) die "unknown runtime '$1' (3.3-dev, 4.0-dev, 3.1.2-debian12, 3.2-multiarch, --cmake-args)" ;;
  esac
}

# Each runtime by a run of this script of its own, so that set -e holds in
# it: the status that is looked at here is the whole run's.
cmake_args() {
  local name var out rc root
  root=$(project_root)
  for name in 3.3-dev:3_3 4.0-dev:4_0 3.1.2-debian12:3_1 3.2-multiarch:MULTIARCH; do
    var=ZORIVEL_RUNTIME_${name#*:}
    rc=0
    out=$(bash "$root/scripts/runtimes.sh" "${name%%:*}") || rc=$?
    case $rc in
      0) [[ -n $out ]] || die "the run for ${name%%:*} printed no prefix"
         echo "-D$var=${out##*$'\n'}" ;;
      "$unavailable_status") echo "-D$var=" ;;
      *) die "the runtime ${name%%:*} could not be provided (the error is above)" ;;
    esac
  done
}

main() {
  check_settings
  case ${1:-} in
    --cmake-args) cmake_args ;;
    '') die "usage: runtimes.sh 3.3-dev|4.0-dev|3.1.2-debian12|3.2-multiarch|--cmake-args" ;;
    *) provide_runtime "$1" ;;
  esac
}

main "$@"
