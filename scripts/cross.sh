#!/usr/bin/env bash
# Builds ZORIVEL for another host and runs the suite there, under qemu-user
# or wine:
#
#   bash scripts/cross.sh s390x                # IBM Z, big-endian
#   bash scripts/cross.sh aarch64              # 64-bit arm
#   bash scripts/cross.sh x86_64-w64-mingw32   # Windows x86_64, under wine
#
# A target is any cmake/toolchains/<triple>.cmake (a Linux one also by its
# architecture alone); the file's "# packages:" line names what it needs.
#
#   1. Installs what is missing, by package name: the toolchain file's
#      packages (no binfmt registration, no foreign dpkg architecture).
#   2. Provides, once per target and cached under ~/.cache/zorivel/<target>,
#      the target's GMP (Debian 12's gmp source package), libcob and cobc 3.2
#      (the pinned GnuCOBOL tarball of scripts/provision.sh) and, for a Linux
#      target, GoogleTest (/usr/src/googletest) for the native harness. Each
#      prefix is built in a temporary folder under the cache's lock and moved
#      into place whole (scripts/provision.sh).
#   3. Configures build-<target>/ with the toolchain file, builds it and runs
#      CTest there, every target program under the emulator. The host build
#      (./build, made when missing) provides the host's side of the
#      byte-for-byte comparison. For Windows the wine prefix is one more
#      prefix of the target's cache, one wineserver serves the whole run and
#      is stopped when the script ends, however it ends, and the build makes
#      the archive a Windows shop installs (cmake/WindowsArchive.cmake).
#
# Exit status 0 only when everything passed. Settings (environment):
# ZORIVEL_CACHE, ZORIVEL_MIRROR, ZORIVEL_JOBS, ZORIVEL_LOCK_TIMEOUT (see
# scripts/provision.sh), ZORIVEL_BUILD (the host build, default ./build).
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
prov_name=cross.sh
# shellcheck source=scripts/provision.sh
source "$root/scripts/provision.sh"

# linux-gnu.cmake and w64-mingw32.cmake are the parts that the Linux and the
# Windows toolchain files share.
targets=
for file in "$root"/cmake/toolchains/*.cmake; do
  name=$(basename "$file" .cmake)
  [[ $name == linux-gnu || $name == w64-mingw32 ]] || targets+="$name "
done
case ${1:-} in
  '' | linux-gnu | w64-mingw32 | */*) die "usage: cross.sh TARGET, one of: $targets(or a Linux one's architecture)" ;;
esac
if [[ -f $root/cmake/toolchains/$1.cmake ]]; then
  triple=$1
elif [[ -f $root/cmake/toolchains/$1-linux-gnu.cmake ]]; then
  triple=$1-linux-gnu
else
  die "no toolchain file cmake/toolchains/$1.cmake; targets: $targets"
fi
toolchain=$root/cmake/toolchains/$triple.cmake
# A Linux target's folders are named after its architecture, as before.
target=${triple%-linux-gnu}
windows=false
[[ $triple == *-mingw32 ]] && windows=true
host_build=${ZORIVEL_BUILD:-$root/build}
build=$root/build-$target
target_cache=$prov_cache/$target

# Debian 12's gmp, the source the system's libgmp10 is built from.
readonly gmp_suite=bookworm
readonly gmp_tarball=gmp_6.2.1+dfsg1.orig.tar.xz
readonly gmp_sha256=471b9e463e04362a0124f215afc5f0a4b99caedeeb62634c61bbc12988efa64c
readonly gmp_debian_tarball=gmp_6.2.1+dfsg1-1.1.debian.tar.xz
readonly gmp_debian_sha256=4e3e324d72fe688e409c716d33b35aa8657f6016cc1aabd5d9c7ec137412e5ef
readonly gtest_src=/usr/src/googletest

read -r -a packages <<<"$(sed -n 's/^# packages: //p' "$toolchain")"
[[ ${#packages[@]} -gt 0 ]] || die "$toolchain has no '# packages:' line"
# A package of another dpkg architecture (wine32:i386) needs that
# architecture; deps.sh then reads apt's lists again before it installs.
for package in "${packages[@]}"; do
  [[ $package == *:* ]] || continue
  arch=${package#*:}
  [[ $arch == "$(dpkg --print-architecture)" ]] && continue
  dpkg --print-foreign-architectures | grep -qx "$arch" && continue
  [[ $(id -u) -eq 0 ]] || die "$package needs the dpkg architecture $arch; as root run: dpkg --add-architecture $arch"
  say "adding the dpkg architecture $arch for $package"
  dpkg --add-architecture "$arch"
done
# m4: GMP's configure needs it.
bash "$root/scripts/deps.sh" "${packages[@]}" m4

# The i686 programs run directly on this x86_64 kernel (the toolchain file
# says why not under qemu-i386), which must run i386 programs: the i386
# loader of libc6-i386 is one.
if [[ $triple == i686-linux-gnu ]] && ! /usr/lib32/ld-linux.so.2 --version >/dev/null 2>&1; then
  die "this kernel does not run i386 programs (built without CONFIG_IA32_EMULATION, or started with ia32_emulation=0), and the i686 target's programs run on it directly"
fi

gmp_prefix=$target_cache/gmp
cob_prefix=$target_cache/gnucobol-3.2
gtest_prefix=$target_cache/googletest
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
# What each prefix is made of: a change of any part builds it again.
# For Windows libgcc is linked statically, so that no DLL needs
# libgcc_s_dw2-1.dll (i686): in CC, since libtool drops -static-libgcc from
# LDFLAGS.
target_cc=$triple-gcc
$windows && target_cc+=" -static-libgcc"
gmp_key="$gmp_sha256 $gmp_debian_sha256 $target_cc $("$triple-gcc" -dumpversion)"
# The same GnuCOBOL 3.2 as the host's, hardened alike (scripts/provision.sh).
# Debian's flags are for its own, ELF, architectures: for Windows their PE
# counterparts, ASLR and DEP. No stack protector or fortified calls there:
# MinGW's C runtime has neither, and libtool would make libcob need
# libssp-0.dll.
if $windows; then
  # High-entropy ASLR for a 64-bit target only (the i686 linker refuses it).
  prov_cflags="-g -O2" prov_cppflags="" prov_ldflags="-Wl,--dynamicbase -Wl,--nxcompat"
  [[ $triple == x86_64-* ]] && prov_ldflags+=" -Wl,--high-entropy-va"
else
  debian_arch=$(dpkg-architecture -t "$triple" -qDEB_HOST_ARCH)
  prov_buildflags "$debian_arch"
fi
cob_key="$prov_cob_sha256 $(prov_flags_key) $gmp_key"
gtest_key="googletest $gtest_version $triple $("$triple-g++" -dumpversion)"
# The native harness, GoogleTest's one user, needs ELF symbol interposition
# and fork: Windows has neither, so its build has no harness and no GoogleTest.
if $windows; then
  gtest_key=
  # A DLL has no run path: the runtime's DLLs are found beside the program or
  # on the DLL path, so GMP's is copied beside libcob's.
  cob_ldflags="-L$gmp_prefix/lib"
else
  cob_ldflags="-L$gmp_prefix/lib -Wl,-rpath,$gmp_prefix/lib"
fi
# gtest_ready: GoogleTest is built, or the target needs none.
gtest_ready() { [[ -z $gtest_key ]] || prov_ready "$gtest_prefix" "$gtest_key"; }

# Windows programs run in a wine prefix of the target's own. Debian's wine64
# and wine32 put their programs in /usr/lib/wine (the wine package would add
# wrappers in /usr/bin). wine64 makes the prefix: a 64-bit one, or a mixed
# 32/64-bit one where wine32 is installed (which the i686 programs need).
wine_prefix=$target_cache/wine
if $windows; then
  PATH=$PATH:/usr/lib/wine
  wine_key="wine64 $(dpkg-query -W -f='${Version}' wine64)"
  if wine32=$(dpkg-query -W -f='${Version}' wine32:i386 2>/dev/null) && [[ -n $wine32 ]]; then
    wine_key+=" wine32 $wine32 mixed 32/64-bit"
  else
    wine_key+=" 64-bit"
  fi
fi
wine_ready() { ! $windows || prov_ready "$wine_prefix" "$wine_key"; }

# gmp_tree: Debian 12's gmp as Debian builds it, the upstream tarball with
# the package's patches, packed again as $gmp_tree for prov_build.
gmp_tree() {
  local dir src=$prov_cache/apt/src patch
  dir=$(mktemp -d "$prov_cache/build.XXXXXX")
  tar -xf "$src/$gmp_tarball" -C "$dir"
  tar -xf "$src/$gmp_debian_tarball" -C "$dir/gmp-6.2.1"
  (
    cd "$dir/gmp-6.2.1"
    while read -r patch; do
      [[ -n $patch ]] && patch -p1 -s <"debian/patches/$patch"
    done <debian/patches/series
    # The doc folder is not in the Debian tarball, and the patch
    # Exclude-doc-Makefile takes it out of configure.ac and Makefile.am; the
    # same here in the files generated from them, which are not regenerated.
    sed -i 's| doc/Makefile||' configure
    sed -i 's/^\(SUBDIRS = .*\) doc$/\1/' Makefile.in
  ) || die "the patches of Debian's gmp did not apply"
  tar -cf "$dir/gmp.tar" -C "$dir" gmp-6.2.1
  rm -rf "$dir/gmp-6.2.1"
  gmp_tree=$dir/gmp.tar
}

# finish PREFIX KEY: moves the staged build of PREFIX into place and drops
# the work folder, so that the next build starts with a fresh one.
finish() {
  prov_commit "$prov_staged" "$1" "$2"
  rm -rf "$prov_work"
}

if ! prov_ready "$gmp_prefix" "$gmp_key" || ! prov_ready "$cob_prefix" "$cob_key" || ! gtest_ready ||
   ! wine_ready; then
  prov_lock
  export CC=$target_cc CXX=$triple-g++
  # For Windows, no C++ compiler: with CXX set, the C++ probe of GMP's
  # libtool (in spite of --disable-cxx) makes it name the library as MSVC
  # does, and the import library is installed as the DLL. Nothing here
  # needs C++ there.
  if $windows; then unset CXX; fi
  if ! prov_ready "$gmp_prefix" "$gmp_key"; then
    prov_discard "$gmp_prefix" "$gmp_key"
    prov_fetch_source "$gmp_suite" gmp "$gmp_tarball" "$gmp_sha256" "$gmp_debian_tarball" "$gmp_debian_sha256"
    say "building GMP for $triple into $gmp_prefix"
    gmp_tree
    # --enable-shared: for Windows GMP builds a static library by default.
    prov_build "$gmp_prefix" "$gmp_tree" --host="$triple" --disable-static --enable-shared --disable-cxx
    rm -rf "$(dirname "$gmp_tree")"
    finish "$gmp_prefix" "$gmp_key"
  fi
  if ! prov_ready "$cob_prefix" "$cob_key"; then
    prov_discard "$cob_prefix" "$cob_key"
    prov_fetch_cob_source
    say "building libcob and cobc 3.2 for $triple into $cob_prefix"
    # cobc calls $triple-gcc with these flags when it compiles for the target.
    prov_build "$cob_prefix" "$prov_cob_source" --host="$triple" "${prov_cob_configure[@]}" CFLAGS="$prov_cflags" \
      CPPFLAGS="$prov_cppflags -I$gmp_prefix/include" LDFLAGS="$prov_ldflags $cob_ldflags"
    if $windows; then
      cp "$gmp_prefix"/bin/libgmp-*.dll "$prov_staged/bin/"
    fi
    finish "$cob_prefix" "$cob_key"
  fi
  if ! gtest_ready; then
    prov_discard "$gtest_prefix" "$gtest_key"
    say "building GoogleTest $gtest_version for $triple into $gtest_prefix"
    prov_workdir
    cmake -S "$gtest_src" -B "$prov_work/build" --toolchain "$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" \
      >"$prov_work/configure.log" 2>&1 || { tail -n 30 "$prov_work/configure.log" >&2; die "GoogleTest configure failed"; }
    cmake --build "$prov_work/build" -j "$prov_jobs" >"$prov_work/make.log" 2>&1 ||
      { tail -n 30 "$prov_work/make.log" >&2; die "GoogleTest build failed"; }
    DESTDIR=$prov_work/stage cmake --install "$prov_work/build" >"$prov_work/install.log" 2>&1 ||
      { tail -n 30 "$prov_work/install.log" >&2; die "GoogleTest install failed"; }
    prov_staged=$prov_work/stage$gtest_prefix
    finish "$gtest_prefix" "$gtest_key"
  fi
  if ! wine_ready; then
    prov_discard "$wine_prefix" "$wine_key"
    say "making the wine prefix $wine_prefix"
    prov_workdir
    # Without a debugger to start, a program that faults ends at once, as on
    # a Windows machine with none, instead of waiting for wine's debugger.
    # The prefix's wineserver ends before the prefix moves.
    in_new_prefix=(env WINEPREFIX="$prov_work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=")
    {
      "${in_new_prefix[@]}" wine64 wineboot --init &&
        "${in_new_prefix[@]}" wine64 reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f &&
        "${in_new_prefix[@]}" wineserver -w
    } >"$prov_work/wine.log" 2>&1 || { tail -n 30 "$prov_work/wine.log" >&2; die "wine could not make its prefix"; }
    prov_staged=$prov_work/wine
    finish "$wine_prefix" "$wine_key"
  fi
  unset CC CXX
  exec 9>&-  # the lock: the build of the project needs it no more
fi

# The host's side of the comparison: its inspector and expected image.
if [[ -f $host_build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$host_build" >&2
else
  ZORIVEL_BUILD=$host_build bash "$root/scripts/build.sh"
fi
cmake --build "$host_build" -j "$prov_jobs" --target zorivel-inspect zorivel_expected_image >&2

# Debian's nlohmann-json3-dev is headers and a CMake package, the same for
# every architecture. The target's package search sees only the target's
# roots, so it gets a copy of them as a root of its own; pointing it at the
# host's /usr would put the host's /usr/include before the target's headers.
json_root=$build/nlohmann-json
rm -rf "$json_root"
mkdir -p "$json_root/include" "$json_root/share/cmake"
cp -a /usr/include/nlohmann "$json_root/include/"
cp -a /usr/share/cmake/nlohmann_json "$json_root/share/cmake/"

target_options=()
if $windows; then
  # One wineserver for the whole run: without it every program would start
  # one and wait for it to end. Stopped however the script ends. One run at
  # a time uses the prefix (a run's end stops the server); a server that
  # runs when a run starts was left by a run that was killed.
  export WINEPREFIX=$wine_prefix
  exec 8>"$target_cache/wine.lock"
  if ! flock -n 8; then
    say "waiting for another run that uses $WINEPREFIX"
    flock -w "${ZORIVEL_LOCK_TIMEOUT:-1800}" 8 || die "another run has used $WINEPREFIX for ${ZORIVEL_LOCK_TIMEOUT:-1800} s"
  fi
  wineserver -k 2>/dev/null || true
  trap 'wineserver -k 2>/dev/null || true' EXIT
  wineserver -p
  # The session's first program starts wine's services. Started here alone,
  # so that the tests that start at once do not race to start them (one of
  # them could hang).
  WINEDEBUG=-all wine64 wineboot >&2 || die "wine could not start in $WINEPREFIX"
  target_options=(-DZORIVEL_WINEPREFIX="$WINEPREFIX")
fi

cmake -S "$root" -B "$build" --toolchain "$toolchain" \
  -DZORIVEL_COB_PREFIX="$cob_prefix" -DCMAKE_FIND_ROOT_PATH="$gtest_prefix;$json_root" \
  -DZORIVEL_HOST_BUILD="$host_build" -DZORIVEL_BENCH=OFF -DZORIVEL_WERROR=ON "${target_options[@]}" >&2
cmake --build "$build" -j "$prov_jobs" >&2
ctest --test-dir "$build" --output-on-failure -j "$prov_jobs"
if $windows; then
  say "the Windows archive: $(ls "$build"/ZORIVEL-*-windows-*.zip)"
fi
