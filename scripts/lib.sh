# shellcheck shell=bash
# The definitions every script of scripts/ shares; sourced, never run.
# Sourcing defines functions and constants and does nothing else: no trap,
# no exit, no output, nothing read from the environment. The scripts set
# `set -euo pipefail` and `shopt -s inherit_errexit` before they source it,
# so that a failing command also ends a function whose output a command
# substitution takes.
#
# Results: on standard output (the last line, where a step prints more) or
# through a named return variable; messages on standard error.
#
# A provisioned prefix lives in the cache folder and is only ever made in one
# step: it is built (or unpacked) in a temporary build.* folder of the cache,
# checked, stamped with a key, and renamed into place. A prefix that carries
# its stamp is never removed or changed again while it works, so a prefix
# that one run printed stays good while other runs work. Fetching and
# building happen under one lock on the cache (lock_cache); the run that
# holds it removes what killed runs left: build.* folders, and a prefix that
# has no stamp or a stamp of other sources. A damaged stamped prefix is
# built again (discard).
#
# Settings (environment), read when a function is called:
#   ZORIVEL_CACHE         cache folder (default: ${XDG_CACHE_HOME:-$HOME/.cache}/zorivel;
#                         a private GnuCOBOL is built there, so its path may hold
#                         only letters, digits and - . _ + , @ % = ~ /)
#   ZORIVEL_MIRROR        Debian mirror for the private apt configurations
#                         (default: the first Debian repository of the system's)
#   ZORIVEL_JOBS          parallel jobs of a build (default: nproc)
#   ZORIVEL_LOCK_TIMEOUT  seconds to wait for another run's lock (default: 1800)

# ---- GnuCOBOL as every private build takes it -------------------------------
# Debian 13's gnucobol3 source package, its upstream tarball pinned: the
# host's (gnucobol.sh) and the targets' (target-gnucobol.sh). The prefixes
# are named after the version (cob_folder).
readonly cob_version=3.2
readonly cob_suite=trixie
readonly cob_source_version=3.2-3
readonly cob_tarball=gnucobol3_$cob_version.orig.tar.xz
readonly cob_sha256=3bb48af46ced4779facf41fdc2ee60e4ccb86eaa99d010b36685315df39c2ee2
readonly cob_folder=gnucobol-$cob_version
# The configure options of every GnuCOBOL built here (the pinned one, the
# snapshots of runtimes.sh, the targets'): the runtime and compiler without
# the optional file, screen, XML and JSON libraries and without translations.
readonly -a cob_configure=(--without-db --without-curses --without-xml2 --without-json --disable-nls)

# ---- messages ------------------------------------------------------------------
say() { printf '%s: %s\n' "${0##*/}" "$*" >&2; }
die() { say "error: $*"; exit 1; }

# need COMMAND...: each is on PATH, or the script ends naming the first one
# that is not.
need() {
  local tool
  for tool; do
    command -v -- "$tool" >/dev/null 2>&1 || die "'$tool' is missing (bash scripts/deps.sh installs what the project needs)"
  done
}

# source_date_epoch ROOT: SOURCE_DATE_EPOCH, or else the time of the last
# commit of the clone ROOT, or nothing when it is no clone git can read: the
# time that the builds of shipped files take as theirs.
source_date_epoch() {
  if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
    printf '%s\n' "$SOURCE_DATE_EPOCH"
  else
    git -C "$1" log -1 --format=%ct 2>/dev/null || true
  fi
}

# project_root: the folder of the clone this file is in.
project_root() {
  (cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
}

# cob_range min|below: a bound of the supported GnuCOBOL range
# (cmake/gnucobol-range.txt), major.minor.
cob_range() {
  local file value
  file=$(project_root)/cmake/gnucobol-range.txt
  value=$(sed -n "s/^$1=\([0-9]*\.[0-9]*\)\$/\1/p" "$file")
  [[ -n $value ]] || die "$file has no '$1=<major>.<minor>' line"
  printf '%s\n' "$value"
}

# cob_supported VERSION: VERSION (cob-config's "3.2.0", "3.3-dev.0", or a
# Debian version such as "3.2-3" or "1:3.2-3") is in the supported range.
cob_supported() {
  local min below
  min=$(cob_range min) below=$(cob_range below)
  [[ $1 =~ ^([0-9]+:)?([0-9]+)\.([0-9]+) ]] || return 1
  local release=$((BASH_REMATCH[2] * 100 + BASH_REMATCH[3]))
  (( release >= ${min%.*} * 100 + ${min#*.} && release < ${below%.*} * 100 + ${below#*.} ))
}

# ---- settings ------------------------------------------------------------------
# cache_dir: the cache folder, absolute. Without ZORIVEL_CACHE it is under
# XDG_CACHE_HOME or HOME, and only an absolute one of them counts (as the XDG
# rules say); with neither it fails, saying why.
cache_dir() {
  local cache=${ZORIVEL_CACHE:-}
  if [[ -n $cache ]]; then
    [[ $cache == /* ]] || cache=$PWD/$cache
  elif [[ ${XDG_CACHE_HOME:-} == /* ]]; then
    cache=$XDG_CACHE_HOME/zorivel
  elif [[ ${HOME:-} == /* ]]; then
    cache=$HOME/.cache/zorivel
  elif [[ -z ${HOME:-} ]]; then
    die "HOME is empty or not set, so there is no cache folder; set ZORIVEL_CACHE"
  else
    die "HOME is not an absolute path ($HOME), so there is no cache folder; set ZORIVEL_CACHE"
  fi
  printf '%s\n' "$cache"
}

# build_jobs: the parallel jobs of a build (ZORIVEL_JOBS, default nproc).
build_jobs() {
  local jobs=${ZORIVEL_JOBS:-$(nproc)}
  [[ $jobs =~ ^[1-9][0-9]*$ ]] || die "ZORIVEL_JOBS must be a number of jobs from 1 on, not '$jobs'"
  printf '%s\n' "$jobs"
}

# lock_timeout: the seconds to wait for another run's lock
# (ZORIVEL_LOCK_TIMEOUT, default 1800).
lock_timeout() {
  local seconds=${ZORIVEL_LOCK_TIMEOUT:-1800}
  [[ $seconds =~ ^[0-9]+$ ]] || die "ZORIVEL_LOCK_TIMEOUT must be a number of seconds, not '$seconds'"
  printf '%s\n' "$seconds"
}

# check_settings: the settings above that a run takes are valid, checked
# before the run does anything.
check_settings() {
  build_jobs >/dev/null
  lock_timeout >/dev/null
}

# ---- steps ---------------------------------------------------------------------
# space_left FOLDER: the file system of FOLDER has room for more (1 MiB and
# a file); true when that cannot be told.
space_left() {
  local avail size files_total files_free
  read -r avail size files_total files_free < <(stat -f -c '%a %S %c %d' -- "$1" 2>/dev/null) ||
    return 0
  (( avail * size >= 1048576 && (files_total == 0 || files_free > 0) ))
}

# run LOG STEP COMMAND...: runs COMMAND, its output into the file LOG (or,
# with LOG "-", onto standard error). When it fails the script ends with one
# line that names STEP: that the cache folder's or the log's file system is
# full, or else the command and its status, after the log's last lines. The
# logs of a build folder of the cache are kept in the cache's logs/.
run() {
  local log=$1 step=$2 rc=0 cache folder
  shift 2
  if [[ $log == - ]]; then
    "$@" >&2 || rc=$?
  else
    "$@" >"$log" 2>&1 || rc=$?
  fi
  (( rc == 0 )) && return 0
  cache=$(cache_dir 2>/dev/null) || cache=
  [[ -z $cache ]] || space_left "$cache" || die "$step: no space left in the cache folder $cache"
  [[ $log == - ]] && die "$step: '$*' failed with status $rc"
  folder=$(dirname -- "$log")
  space_left "$folder" || die "$step: no space left in $folder"
  tail -n 30 -- "$log" >&2 || true
  if [[ -n $cache && $folder == "$cache"/build.* ]]; then
    { rm -rf -- "$cache/logs" && mkdir -p -- "$cache/logs" && cp -- "$folder"/*.log "$cache/logs/"; } 2>/dev/null &&
      log=$cache/logs/${log##*/}
  fi
  die "$step: $1 failed with status $rc (log above: $log)"
}

# write_file FILE TEXT: FILE holds the line TEXT.
write_file() {
  printf '%s\n' "$2" >"$1"
}

# cob_prefix CACHE: the pinned GnuCOBOL's prefix in CACHE (or in a target's
# folder of the cache).
cob_prefix() {
  printf '%s\n' "$1/$cob_folder"
}

# ---- prefixes in the cache -----------------------------------------------------
# ready PREFIX KEY: PREFIX was completed by a run that stamped it with KEY.
ready() {
  [[ -f $1/.complete && $(<"$1/.complete") == "$2" ]]
}

# cob_check PREFIX: the GnuCOBOL in PREFIX works as far as a cheap look
# tells: its cob-config reports a version and names a library folder (-L),
# and its cobcrun runs with that folder first on the library path and every
# symbol bound, loading the libcob of that folder. Otherwise prints what is
# wrong. A subshell: the loader settings stay in it.
cob_check() (
  local prefix=$1 out libdir
  if ! out=$("$prefix/bin/cob-config" --version 2>&1) || [[ -z $out ]]; then
    echo "its cob-config does not run or reports no version${out:+: ${out%%$'\n'*}}"
    return 1
  fi
  libdir=$("$prefix/bin/cob-config" --libs 2>/dev/null | grep -o -- '-L[^ ]*' | head -n 1) || true
  libdir=${libdir#-L}
  if [[ -z $libdir ]]; then
    echo "its cob-config names no library folder (-L in --libs)"
    return 1
  fi
  export LD_BIND_NOW=1 LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
  if ! out=$("$prefix/bin/cobcrun" --version 2>&1); then
    echo "its libcob does not load: ${out%%$'\n'*}"
    return 1
  fi
  if ! ldd -- "$prefix/bin/cobcrun" 2>/dev/null | grep -F -- "=> $libdir/libcob.so" >/dev/null; then
    echo "its cobcrun does not load the libcob in $libdir"
    return 1
  fi
) 2>/dev/null

# usable PREFIX KEY [CHECK]: PREFIX is complete with KEY and the command
# CHECK PREFIX (default cob_check) finds it working.
usable() {
  ready "$1" "$2" && "${3:-cob_check}" "$1" >/dev/null
}

# sha256_ok FILE SHA256
sha256_ok() {
  [[ -f $1 ]] && echo "$2  $1" | sha256sum --check --status 2>/dev/null
}

# safe_path PATH: PATH can be a GnuCOBOL prefix. Its build writes the
# prefix unquoted into Makefiles, shell scripts and the runtime's
# ':'-separated search path, so only these characters are taken.
safe_path() {
  [[ $1 =~ ^[-A-Za-z0-9/._+,@%=~]+$ ]]
}

# take_lock FD FILE WHAT: opens FILE on descriptor FD (8 or 9) and locks it
# for the rest of the script (the lock goes with the process, also when it
# is killed), waiting up to ZORIVEL_LOCK_TIMEOUT for another run that holds
# it. WHAT says what the lock is for. Every program that may outlive the
# script is started with the descriptor closed.
take_lock() {
  local fd=$1 file=$2 what=$3 timeout
  timeout=$(lock_timeout)
  case $fd in
    8) exec 8>"$file" ;;
    9) exec 9>"$file" ;;
    *) die "take_lock: descriptor $fd is not 8 or 9" ;;
  esac || die "cannot open the lock $file"
  flock -n "$fd" && return 0
  say "waiting for another run that uses $what (it holds $file)"
  flock -w "$timeout" "$fd" ||
    die "another run has held $file for $timeout s; if it is stuck, end it (fuser -v $file shows it)"
}

# lock_cache CACHE: takes the cache's lock (descriptor 9), then removes what
# killed runs left.
lock_cache() {
  local cache=$1 left
  safe_path "$cache" ||
    die "the cache folder '$cache' has a character that GnuCOBOL's build does not take (a space, a quote, ';', ':' ...); set ZORIVEL_CACHE to a folder whose path has only letters, digits and - . _ + , @ % = ~ /"
  run - "making the cache folder $cache" mkdir -p -- "$cache"
  take_lock 9 "$cache/.lock" "the cache folder $cache"
  for left in "$cache"/build.*; do
    [[ -e $left ]] || continue
    say "removing $left, left by an interrupted run"
    run - "removing $left" rm -rf -- "$left"
  done
}

# discard PREFIX KEY [CHECK]: under the lock, removes PREFIX unless it is
# complete with KEY and, with CHECK, CHECK PREFIX finds it working (not one
# damaged since it was made).
discard() {
  [[ -e $1 ]] || return 0
  local problem
  if ! ready "$1" "$2"; then
    say "removing $1: it was not completed with the current sources"
  elif [[ -z ${3:-} ]] || problem=$("$3" "$1"); then
    return 0
  else
    say "removing $1: it is damaged ($problem); it is made again"
  fi
  run - "removing $1" rm -rf -- "$1"
}

# workdir CACHE: prints a new temporary folder in CACHE (the file system of
# the prefixes, so that commit's rename is one step). The caller removes it;
# lock_cache removes one that a killed run left.
workdir() {
  mktemp -d "$1/build.XXXXXX" || die "cannot make a work folder in $1"
}

# remove_at_exit PATH...: the script removes PATH... when it ends, also when
# it is ended by a signal (one call per script: it sets the traps).
remove_at_exit() {
  local paths
  paths=$(printf ' %q' "$@")
  # shellcheck disable=SC2064 # the paths, fixed now
  trap "rm -rf --$paths" EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# autotools_configure WORK PREFIX TARBALL CONFIGURE-ARGUMENT...: unpacks
# TARBALL (one top folder) into WORK and configures it for PREFIX; prints
# the source folder.
autotools_configure() {
  local work=$1 dest=$2 archive=$3 name=${3##*/} src
  shift 3
  run "$work/unpack.log" "unpacking $name into $work" tar -xf "$archive" -C "$work"
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [[ -d $src ]] || die "unpacking $name into $work: it has no top folder"
  (
    cd -- "$src" || die "cannot enter $src"
    run "$work/configure.log" "configuring $name for $dest in $src" ./configure --prefix="$dest" "$@"
  )
  printf '%s\n' "$src"
}

# release_epoch SOURCE: the release time of a GnuCOBOL source tree (its
# tarstamp.h), in seconds, or nothing for another tree.
release_epoch() {
  local date time
  [[ -f $1/tarstamp.h ]] || return 0
  date=$(sed -n 's/^#define COB_NUM_TAR_DATE \([0-9]\{8\}\)$/\1/p' "$1/tarstamp.h")
  time=$(sed -n 's/^#define COB_NUM_TAR_TIME \([0-9]\{1,6\}\)$/\1/p' "$1/tarstamp.h")
  [[ -n $date && -n $time ]] || return 0
  printf -v time '%06d' "$((10#$time))"
  date -u -d "$date ${time:0:2}:${time:2:2}:${time:4:2}" +%s
}

# autotools_install WORK SOURCE [MAKE-ARGUMENT...]: builds the configured
# SOURCE and installs it into WORK/stage. A GnuCOBOL tree is built with its
# release's time as SOURCE_DATE_EPOCH: libcob shows its build's date and
# time (__DATE__, __TIME__), which then are the same at every build.
autotools_install() {
  local work=$1 src=$2 jobs epoch
  shift 2
  jobs=$(build_jobs)
  epoch=$(release_epoch "$src")
  (
    [[ -z $epoch ]] || export SOURCE_DATE_EPOCH=$epoch
    cd -- "$src" || die "cannot enter $src"
    run "$work/make.log" "building ${src##*/} in $src" make -j"$jobs" "$@"
    run "$work/install.log" "installing ${src##*/} into $work/stage" make install DESTDIR="$work/stage" "$@"
  )
}

# autotools_build WORK PREFIX TARBALL CONFIGURE-ARGUMENT... [-- MAKE-ARGUMENT...]:
# autotools_configure, then autotools_install; the staged prefix is then
# WORK/stage/PREFIX.
autotools_build() {
  local work=$1 dest=$2 archive=$3 arg src
  local -a configure=() make_args=()
  shift 3
  while (( $# )); do
    arg=$1
    shift
    if [[ $arg == -- ]]; then make_args=("$@"); break; fi
    configure+=("$arg")
  done
  src=$(autotools_configure "$work" "$dest" "$archive" "${configure[@]}")
  autotools_install "$work" "$src" "${make_args[@]}"
}

# commit STAGED PREFIX KEY [CHECK]: stamps STAGED and renames it into place
# as PREFIX (under the lock, after discard); then, with CHECK, runs CHECK
# PREFIX on it in its place (its files name that place): one that fails is
# removed before anyone saw it, and the script ends.
commit() {
  local problem
  run - "stamping $1" write_file "$1/.complete" "$3"
  run - "making the folder of $2" mkdir -p -- "$(dirname -- "$2")"
  run - "moving $1 to $2" mv -T -- "$1" "$2"
  [[ -n ${4:-} ]] || return 0
  if ! problem=$("$4" "$2"); then
    rm -rf -- "$2"
    die "what was just made in $2 does not work: $problem"
  fi
}

# provide CACHE PREFIX KEY CHECK MAKE [ARGUMENT...]: prints PREFIX once it
# is complete with KEY and CHECK (a command that is given PREFIX; "" for
# none) finds it working: as it is, or else made under the cache's lock.
# There, after discard, MAKE ARGUMENT... WORK stages it in the new work
# folder WORK and prints the staged folder, which is committed.
provide() {
  local cache=$1 prefix=$2 key=$3 check=${4:-true} work staged
  shift 4
  if usable "$prefix" "$key" "$check"; then
    printf '%s\n' "$prefix"
    return
  fi
  lock_cache "$cache"
  if ! usable "$prefix" "$key" "$check"; then
    discard "$prefix" "$key" "$check"
    work=$(workdir "$cache")
    remove_at_exit "$work"
    staged=$("$@" "$work")
    commit "$staged" "$prefix" "$key" "$check"
  fi
  printf '%s\n' "$prefix"
}

# ---- Debian's build flags ------------------------------------------------------
# debian_buildflags host|DEB-ARCH CFLAGS CPPFLAGS LDFLAGS [CXXFLAGS]: Debian's
# build flags with all hardening, as Debian builds its own libcob (fortify,
# stack protector, RELRO, BIND_NOW), for the build machine or the Debian
# architecture DEB-ARCH, into the named variables (CXXFLAGS for a C++ build,
# which takes none of the C compiler's own warnings). GnuCOBOL's
# configure hands CFLAGS and CPPFLAGS on to cobc's C compiler, so the map of
# the build folder that dpkg-buildflags adds (the current folder) is left
# out.
debian_buildflags() {
  local -a env=("DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath")
  [[ $1 == host ]] || env+=("DEB_HOST_ARCH=$1")
  command -v dpkg-buildflags >/dev/null 2>&1 ||
    die "dpkg-buildflags is missing (apt-get install dpkg-dev): a private GnuCOBOL is built with its flags"
  local flag value
  for flag in CFLAGS CPPFLAGS LDFLAGS ${5:+CXXFLAGS}; do
    value=$(env "${env[@]}" dpkg-buildflags --get "$flag") ||
      die "reading Debian's build flags (dpkg-buildflags for $1) failed"
    case $flag in
      CFLAGS) printf -v "$2" '%s' "$value" ;;
      CPPFLAGS) printf -v "$3" '%s' "$value" ;;
      LDFLAGS) printf -v "$4" '%s' "$value" ;;
      CXXFLAGS) printf -v "$5" '%s' "$value" ;;
    esac
  done
}

# cob_flags_key CFLAGS CPPFLAGS LDFLAGS: the part of a GnuCOBOL prefix's key
# (after the sources' sha256) that says how it was built: a change of a flag
# or an option builds it again.
cob_flags_key() {
  printf 'CFLAGS=%s CPPFLAGS=%s LDFLAGS=%s %s\n' "$1" "$2" "$3" "${cob_configure[*]}"
}

# recipe_key FUNCTION...: the part of a prefix's key that says what its
# build steps do (the sha256 of these functions' definitions as bash prints
# them): a change of a step (a patch of the sources, a strip, a setting of
# the release time) builds it again, as a change of a flag does.
recipe_key() {
  local sum
  sum=$(declare -f "$@" | sha256sum)
  printf 'recipe=%s\n' "${sum%% *}"
}

# ---- apt ----------------------------------------------------------------------
# apt_mirror: the Debian mirror, ZORIVEL_MIRROR or the first Debian
# repository of the system's apt configuration.
apt_mirror() {
  local mirror=${ZORIVEL_MIRROR:-}
  if [[ -z $mirror ]]; then
    # shellcheck disable=SC2016 # apt's own $(FIELD) placeholders
    mirror=$(apt-get indextargets --format '$(LABEL) $(REPO_URI)' 2>/dev/null |
             awk '$1 == "Debian" { print $2; exit }')
  fi
  [[ -n $mirror ]] || die "no Debian mirror in the system's apt configuration; set ZORIVEL_MIRROR"
  printf '%s\n' "$mirror"
}

# apt_private DIR MIRROR SOURCES-LINE: a private apt configuration in DIR
# (its own source list, lists, cache and an empty dpkg status).
# SOURCES-LINE has @MIRROR@ where MIRROR goes.
apt_private() {
  local dir=$1 mirror=$2 line=$3
  run - "setting up the private apt configuration in $dir" \
    mkdir -p -- "$dir/lists/partial" "$dir/cache/archives/partial"
  run - "setting up the private apt configuration in $dir" cp /dev/null "$dir/status"
  run - "setting up the private apt configuration in $dir" \
    write_file "$dir/sources.list" "${line//@MIRROR@/$mirror}"
}

# apt_options DIR: apt-get's options for the private configuration in DIR,
# one a line.
apt_options() {
  printf '%s\n' -o "Dir::Etc::SourceList=$1/sources.list" -o "Dir::Etc::SourceParts=/nonexistent" \
    -o "Dir::State::Lists=$1/lists" -o "Dir::State::status=$1/status" -o "Dir::Cache=$1/cache" \
    -o "APT::Sandbox::User=root" -o "Acquire::Retries=2" -o "Acquire::http::Timeout=30" \
    -o "Acquire::https::Timeout=30" -q
}

# apt_cause LOG STATUS MIRROR: what made apt-get fail, from its messages in LOG.
apt_cause() {
  local mirror=${3:-of the system apt sources} line cache
  cache=$(cache_dir 2>/dev/null) || cache=
  # A full disk shows in apt's later messages as a package it cannot locate.
  if [[ -n $cache ]] && ! space_left "$cache"; then
    echo "no space left in the cache folder $cache"
  elif line=$(grep -m1 'No space left on device' "$1"); then
    echo "no space left on a device: $line"
  # A user who may not take the lock gets "Permission denied" and "are you
  # root?" beside apt's lock messages: that is no lock held by another.
  elif line=$(grep -m1 -E 'Permission denied|are you root' "$1"); then
    echo "this user may not do that (run it as root, or install the package as root first): $line"
  elif line=$(grep -m1 -E 'Could not get lock|Unable to lock|Unable to acquire' "$1"); then
    echo "an apt lock is held by another process: $line"
  elif line=$(grep -m1 -E 'Hash Sum mismatch|Hashes of expected file|File has unexpected size|NO_PUBKEY|not signed|signature' "$1"); then
    echo "the mirror $mirror served files that fail apt's checksum or signature check: $line"
  elif line=$(grep -m1 -E 'Failed to fetch|Could not resolve|Temporary failure resolving|Could not connect|Connection failed|Connection timed out|Unable to connect|Some index files failed' "$1"); then
    echo "the mirror $mirror cannot be reached or lacks the files (set ZORIVEL_MIRROR for another): $line"
  else
    echo "apt-get ended with status $2: $(grep -m1 '^E:' "$1" || tail -n 1 "$1")"
  fi
}

# apt_run WHAT MIRROR APT-GET-ARGUMENT...: runs apt-get; on failure says
# what failed -- a lock, the mirror, a checksum -- from apt's own messages,
# and ends the script. A held dpkg lock is waited for up to
# ZORIVEL_LOCK_TIMEOUT seconds.
apt_run() {
  local what=$1 mirror=$2 log rc=0 cause timeout
  shift 2
  timeout=$(lock_timeout)
  log=$(mktemp)
  apt-get -o "DPkg::Lock::Timeout=$timeout" "$@" >&2 2>"$log" || rc=$?
  cat "$log" >&2
  # An update that could not fetch a list only warns and ends with 0.
  if (( rc == 0 )) && grep -qE '^W: (Failed to fetch|Some index files failed)' "$log"; then
    rc=100
  fi
  if (( rc != 0 )); then
    cause=$(apt_cause "$log" "$rc" "$mirror")
    rm -f -- "$log"
    die "$what: $cause"
  fi
  rm -f -- "$log"
}

# fetch_source CACHE [--tar-only] SUITE PACKAGE=VERSION FILE SHA256 [FILE SHA256]...:
# files of Debian SUITE's source package PACKAGE in VERSION (its upstream
# tarball, with --tar-only that alone), fetched into CACHE/apt/src through a
# private apt configuration of that suite unless they are there, and checked
# against their pins, each failure said with its cause. Under the lock.
fetch_source() {
  local cache=$1
  shift
  local -a only=()
  [[ $1 == --tar-only ]] && { only=(--tar-only); shift; }
  local suite=$1 package=$2 src=$cache/apt/src missing=0 i file mirror
  local -a pins=("${@:3}") opts=()
  for ((i = 0; i < ${#pins[@]}; i += 2)); do
    sha256_ok "$src/${pins[i]}" "${pins[i + 1]}" || missing=1
  done
  ((missing)) || return 0
  mirror=$(apt_mirror)
  apt_private "$cache/apt/$suite" "$mirror" \
    "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] @MIRROR@ $suite main"
  mapfile -t opts < <(apt_options "$cache/apt/$suite")
  run - "making $src" mkdir -p -- "$src"
  say "fetching the $suite source of $package from $mirror"
  apt_run "apt-get update of the private $suite source list failed" "$mirror" "${opts[@]}" update
  (
    cd -- "$src" || die "cannot enter $src"
    apt_run "could not fetch Debian $suite's $package source into $src" "$mirror" \
      "${opts[@]}" source "${only[@]}" --download-only "$package"
  )
  for ((i = 0; i < ${#pins[@]}; i += 2)); do
    file=$src/${pins[i]}
    [[ -f $file ]] ||
      die "apt-get source $package gave no ${pins[i]} in $src (the package's files are named otherwise now; it holds: $(cd -- "$src" && ls -m))"
    sha256_ok "$file" "${pins[i + 1]}" ||
      die "$file does not have the pinned sha256 ${pins[i + 1]} (its sha256 is $(sha256sum -- "$file" | cut -d' ' -f1))"
  done
}

# fetch_cob_source CACHE: prints the path of the pinned GnuCOBOL tarball,
# fetched unless it is in CACHE. Under the lock.
fetch_cob_source() {
  fetch_source "$1" --tar-only "$cob_suite" "gnucobol3=$cob_source_version" "$cob_tarball" "$cob_sha256"
  printf '%s\n' "$1/apt/src/$cob_tarball"
}

# ---- targets of the cross builds -----------------------------------------------
# A target is a toolchain file cmake/toolchains/<triple>.cmake (linux-gnu.cmake
# and w64-mingw32.cmake are the parts the Linux and the Windows ones share). Its header lines name what the scripts
# need besides CMake's settings:
#   # packages: the Debian packages of its compilers and emulator
#   # wine: the wine loader in /usr/lib/wine (a Windows target)
# A Linux target is also named by its architecture alone (s390x), and its
# folders (build-<name>, the cache's <name>/) are named so. Everything that
# differs between the families of targets is in the family's block below.

# targets: the targets, by the names their folders have.
targets() {
  local file name
  for file in "$(project_root)"/cmake/toolchains/*.cmake; do
    name=${file##*/}
    name=${name%.cmake}
    [[ $name == linux-gnu || $name == w64-mingw32 ]] || printf '%s\n' "${name%-linux-gnu}"
  done
}

# target_triple NAME: the triple of the target NAME (a triple or a Linux
# target's architecture).
target_triple() {
  local dir
  dir=$(project_root)/cmake/toolchains
  case $1 in
    '' | linux-gnu | w64-mingw32 | */*) ;;
    *) if [[ -f $dir/$1.cmake ]]; then printf '%s\n' "$1"; return; fi
       if [[ -f $dir/$1-linux-gnu.cmake ]]; then printf '%s\n' "$1-linux-gnu"; return; fi ;;
  esac
  die "no target '$1'; the targets are: $(targets | tr '\n' ' ')(cmake/toolchains/<triple>.cmake)"
}

# target_name TRIPLE: the name of the target's folders.
target_name() {
  printf '%s\n' "${1%-linux-gnu}"
}

# target_toolchain TRIPLE: the target's toolchain file.
target_toolchain() {
  printf '%s\n' "$(project_root)/cmake/toolchains/$1.cmake"
}

# target_field TRIPLE FIELD: the words of the toolchain file's "# FIELD:" line.
target_field() {
  sed -n "s/^# $2: //p" "$(target_toolchain "$1")"
}

# target_family TRIPLE: linux or windows, the name of the family's block.
target_family() {
  case $1 in
    *-linux-*) echo linux ;;
    *-mingw32) echo windows ;;
    *) die "the target $1 is of no family these scripts know (linux, windows)" ;;
  esac
}

# target_cache TRIPLE: the target's folder in the cache.
target_cache() {
  local cache
  cache=$(cache_dir)
  printf '%s\n' "$cache/$(target_name "$1")"
}

# family FUNCTION TRIPLE ARGUMENT...: the target family's FUNCTION
# (<family>_FUNCTION) with TRIPLE and the arguments.
family() {
  local family
  family=$(target_family "$2")
  "${family}_$1" "${@:2}"
}

# Each family defines (what prints, one word a line):
#   <family>_cc TRIPLE                       prints the C compiler command
#                                            of GMP's and GnuCOBOL's builds
#   <family>_gmp_configure TRIPLE            prints the assignments (CC=
#                                            ...) of GMP's configure
#   <family>_cob_flags TRIPLE GMP CF CPPF LDF  GnuCOBOL's CFLAGS, CPPFLAGS and
#                                            LDFLAGS against the GMP prefix,
#                                            into the three named variables
#   <family>_cob_configure TRIPLE            prints GnuCOBOL's configure
#                                            options beside cob_configure
#   <family>_cob_configured TRIPLE SOURCE GMP  adapts the configured
#                                            GnuCOBOL sources
#   <family>_cob_staged TRIPLE STAGED GMP    finishes the staged GnuCOBOL
#   <family>_harness TRIPLE                  true when the native harness
#                                            (GoogleTest) is built and run
#   <family>_session_start TRIPLE            gets the emulator ready for a
#                                            run of the suite (in the main
#                                            shell: it may take a lock)
#   <family>_session_env TRIPLE              prints the environment
#                                            (NAME=VALUE) of CMake and CTest
#                                            in the session
#   <family>_session_end TRIPLE              what the end of the script
#                                            undoes, however it ends
#   <family>_ctest_options TRIPLE            prints CTest's options beside
#                                            the run's own

# ---- Linux targets: Debian's cross compilers, the programs under qemu-user
linux_cc() {
  printf '%s\n' "$1-gcc"
}
linux_gmp_configure() {
  printf '%s\n' "CC=$(linux_cc "$1")" "CXX=$1-g++"
}
# The same GnuCOBOL as the host's, hardened alike, for the target's Debian
# architecture; GMP's folder is on libcob's run path.
linux_cob_flags() {
  local arch
  arch=$(dpkg-architecture -t "$1" -qDEB_HOST_ARCH 2>/dev/null) ||
    die "dpkg-architecture knows no Debian architecture for $1"
  debian_buildflags "$arch" "$3" "$4" "$5"
  printf -v "$4" '%s -I%s/include' "${!4}" "$2"
  printf -v "$5" '%s -L%s/lib -Wl,-rpath,%s/lib' "${!5}" "$2" "$2"
}
linux_cob_configure() { :; }
linux_cob_configured() { :; }
linux_cob_staged() { :; }
linux_harness() { true; }
# The i686 programs run directly on this x86_64 kernel (its toolchain file
# says why not under qemu-i386), which must then run i386 programs:
# libc6-i386's loader is one.
linux_session_start() {
  [[ $1 == i686-* ]] || return 0
  /usr/lib32/ld-linux.so.2 --version >/dev/null 2>&1 ||
    die "this kernel does not run i386 programs (it was built without CONFIG_IA32_EMULATION or started with ia32_emulation=0), and the $1 target's programs run on it directly, not under qemu-i386"
}
linux_session_env() { :; }
linux_session_end() { :; }
linux_ctest_options() { :; }

# ---- Windows targets: MinGW-w64, the programs under wine ------------------------
# libgcc is linked statically, so that no DLL needs libgcc_s_dw2-1.dll
# (i686; without it cobc.exe does not start): in CC, since libtool drops
# -static-libgcc from LDFLAGS.
windows_cc() {
  printf '%s\n' "$1-gcc -static-libgcc"
}
# No C++ compiler for GMP: with CXX set, the C++ probe of GMP's libtool (in
# spite of --disable-cxx) makes it name the library as MSVC does, and the
# import library is installed as the DLL. Nothing here needs C++ there.
# Every DLL without the link's time (ld's default for PE), so that the same
# sources give the same bytes.
windows_gmp_configure() {
  printf '%s\n' "CC=$(windows_cc "$1")" "LDFLAGS=-Wl,--no-insert-timestamp"
}
# Debian's flags are for its own, ELF, architectures: for Windows their PE
# counterparts, ASLR and DEP (high-entropy ASLR on 64-bit targets). No stack
# protector or fortified calls: MinGW's C runtime has neither, and libtool
# would make libcob need libssp-0.dll.
windows_cob_flags() {
  local pe="-Wl,--dynamicbase -Wl,--nxcompat -Wl,--no-insert-timestamp"
  [[ $1 != x86_64-* ]] || pe+=" -Wl,--high-entropy-va"
  printf -v "$3" '%s' "-g -O2"
  printf -v "$4" '%s' "-I$2/include"
  # A DLL has no run path: GMP's DLL is copied beside libcob's.
  printf -v "$5" '%s' "$pe -L$2/lib"
}
# libcob, whose DLL a shop installs, names no folder of the build machine:
# the folders that configure compiles in (of runtime.cfg, the copybooks, the
# modules) would be read on Windows as folders of the current drive, where
# any user could put a runtime.cfg that sets pre_load or library_path. Its
# objects are compiled with ZORIVEL_SHIPPED_LIBCOB (LIBCOB_CPPFLAGS, which
# only libcob's build takes), and config.h then gives them no module folder
# (only the current one, as always, and COB_LIBRARY_PATH) and, for the
# configuration and copybooks, a name with characters Windows refuses in a
# file name: the runtime reads no runtime.cfg unless COB_RUNTIME_CONFIG or
# COB_CONFIG_DIR names one. The build information it shows (cobcrun
# --info) names GMP's folder as <gmp>. The build's cobc keeps the folders it
# needs.
windows_cob_configure() {
  printf '%s\n' LIBCOB_CPPFLAGS=-DZORIVEL_SHIPPED_LIBCOB
}
windows_cob_configured() {
  run - "giving the shipped libcob no build folder in $2/config.h" shipped_config "$2/config.h" "$3"
  run - "linking libcob to GMP by a relative name in $2/libcob" gmp_by_relative_name "$2/libcob" "$3"
}
# gmp_by_relative_name LIBCOB-FOLDER GMP: libcob's link takes GMP's import
# library as LIBCOB-FOLDER/import/libgmp.dll.a, a copy under a relative name.
# ld's PE script orders the import tables by the import libraries' file
# names (SORT(*)(.idata$2)): through the absolute name that libtool takes
# from libgmp.la, GMP's imports came before KERNEL32's or after them as the
# cache folder sorts against /usr, and libcob-4.dll differed between
# caches. The name goes to the linker itself (-Wl,): libtool makes every
# library name it handles absolute. Fails unless the Makefile links -lgmp.
gmp_by_relative_name() {
  local makefile=$1/Makefile
  grep -q '^LIBCOB_LIBS = \(.* \)\?-lgmp\( \|$\)' "$makefile" || return 1
  mkdir -p -- "$1/import" && cp -- "$2/lib/libgmp.dll.a" "$1/import/" &&
    sed -i '/^LIBCOB_LIBS = /s# -lgmp\( \|$\)# -Wl,import/libgmp.dll.a\1#' "$makefile"
}
# shipped_config CONFIG-H GMP: CONFIG-H with the five definitions for
# ZORIVEL_SHIPPED_LIBCOB; fails unless it has each of them.
shipped_config() {
  awk -v gmp="$2" '
    function literal(s, from, to,   i, out) {
      while ((i = index(s, from)) > 0) { out = out substr(s, 1, i - 1) to; s = substr(s, i + length(from)) }
      return out s
    }
    $1 == "#define" && $2 ~ /^COB_(CONFIG_DIR|COPY_DIR|LIBRARY_PATH|BLD_CPPFLAGS|BLD_LDFLAGS)$/ {
      if ($2 == "COB_LIBRARY_PATH") value = "\"\""
      else if ($2 ~ /_DIR$/) value = "\"<none>\""
      else value = literal(substr($0, length($1 " " $2 " ") + 1), gmp, "<gmp>")
      print "#ifdef ZORIVEL_SHIPPED_LIBCOB"; print "#define " $2 " " value; print "#else"; print; print "#endif"
      found++
      next
    }
    { print }
    END { exit found != 5 }' "$1" >"$1.shipped" && mv -- "$1.shipped" "$1"
}
# The DLLs without their debug information, which names the build folder
# (strip writes the time of SOURCE_DATE_EPOCH into a PE file, or else the
# current one: 0, as the link wrote).
windows_cob_staged() {
  run - "copying GMP's DLL beside libcob's" cp -- "$3"/bin/libgmp-*.dll "$2/bin/"
  run - "taking the debug information out of the runtime's DLLs" \
    env SOURCE_DATE_EPOCH=0 "$1-strip" --strip-debug "$2"/bin/libgmp-*.dll "$2"/bin/libcob-*.dll
}
# The native harness needs ELF symbol interposition and fork: Windows has
# neither, so its build has no harness and no GoogleTest.
windows_harness() { false; }
# The suite's programs run in a wine prefix of the target's own, made by
# scripts/wine-prefix.sh. One wineserver serves the whole run: without it
# every program would start one and wait for it to end. One run at a time
# uses the prefix (the target's wine.lock); the end of a run stops the
# server. No wine program is started with a lock's descriptor open, so a
# server that outlives a killed run holds no lock, and the next run stops it.
windows_session_start() {
  local prefix lock
  prefix=$(bash "$(project_root)/scripts/wine-prefix.sh" "$1" | tail -n 1)
  lock=$(target_cache "$1")/wine.lock
  # The server of a run that an older version of this script started kept
  # the lock: such a server is stopped rather than waited for.
  if ! flock -n "$lock" true 2>/dev/null && only_wine_holds "$lock"; then
    say "stopping the wine server left in $prefix by a killed run"
    wine_in "$prefix" wineserver -k 2>/dev/null || true
  fi
  take_lock 8 "$lock" "the wine prefix $prefix"
  wine_in "$prefix" wineserver -k 2>/dev/null || true
  run - "starting wine's server for $prefix" wine_in "$prefix" wineserver -p
  # The session's first program starts wine's services. Started here alone,
  # so that the tests that start at once do not race to start them (one of
  # them could hang).
  run - "starting wine in $prefix (bash scripts/wine-prefix.sh $1 checks and rebuilds it)" \
    wine_in "$prefix" "$(wine_loader "$1")" wineboot
}
# The toolchain file takes the prefix from WINEPREFIX (its try_compile
# projects too).
windows_session_env() {
  printf '%s\n' "WINEPREFIX=$(target_cache "$1")/wine"
}
# Only a run that holds the prefix's lock stops its server: one that gave up
# waiting leaves the other run's alone.
windows_session_end() {
  flock -n 8 2>/dev/null || return 0
  wine_in "$(target_cache "$1")/wine" wineserver -k 2>/dev/null || true
}

# Now and then, on a full machine, a program under wine ends with status 1
# and prints nothing, and passes when run again (wine's messages are off,
# so the cause does not show). A test that fails is run once more; its
# first failure stays in the log.
windows_ctest_options() {
  printf '%s\n' --repeat until-pass:2
}

# wine_loader TRIPLE: the target's wine loader (its toolchain file's
# "# wine:" line, default wine64).
wine_loader() {
  local loader
  loader=$(target_field "$1" wine)
  printf '%s\n' "/usr/lib/wine/${loader:-wine64}"
}

# wine_in PREFIX COMMAND...: COMMAND (a program of wine's, such as
# wineserver, or a path) in the wine prefix PREFIX, wine's messages off, no
# Mono or Gecko installer, and without the scripts' lock descriptors.
wine_in() {
  local prefix=$1
  shift
  env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" PATH="/usr/lib/wine:$PATH" \
    "$@" 8>&- 9>&-
}

# only_wine_holds FILE: FILE is open in some process, and every process that
# has it open runs a program of wine's.
only_wine_holds() {
  local fd pid exe found=false
  for fd in /proc/[0-9]*/fd/*; do
    [[ $(readlink -- "$fd" 2>/dev/null) == "$1" ]] || continue
    pid=${fd#/proc/}
    pid=${pid%%/*}
    exe=$(readlink -- "/proc/$pid/exe" 2>/dev/null) || continue
    [[ $exe == /usr/lib/wine/* ]] || return 1
    found=true
  done
  $found
}

# wine_prefix_check PREFIX: the wine prefix looks whole: its registry files
# begin as wine writes them and its Windows folder is there. Otherwise prints
# what is wrong.
wine_prefix_check() {
  local file first
  for file in system.reg user.reg userdef.reg; do
    first=
    [[ -f $1/$file ]] && IFS= read -r first <"$1/$file"
    [[ $first == 'WINE REGISTRY Version '* ]] || { echo "its $file is missing or damaged"; return 1; }
  done
  [[ -d $1/drive_c/windows/system32 ]] || { echo "it has no drive_c/windows/system32"; return 1; }
}
