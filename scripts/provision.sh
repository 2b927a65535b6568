# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # prov_name is set, and prov_staged and the like read, by the scripts that source this file
# Shared by the provisioning scripts (gnucobol.sh, runtimes.sh, cross.sh);
# sourced, not run.
#
# A provisioned prefix lives in the cache folder and is only ever made in one
# step: it is built (or unpacked) in a temporary build.* folder of the cache,
# checked, stamped with a key, and renamed into place. A prefix that carries
# its stamp is never removed or changed again while it works, so a prefix
# that one run printed stays good while other runs work. Fetching and building happen
# under one lock on the cache; the run that holds it removes what killed
# runs left: build.* folders, and the prefix it is to make when that has no
# stamp (a half install of an older version of these scripts).
#
# Every step completes or the script ends: set -e holds in every function
# (the scripts run them in the main shell, never in a test or a command
# substitution whose status is looked at), and the ERR trap names the step
# that failed (prov_step) and, when the cache's file system is full, says so
# with the cache folder's path. A prefix is handed out only when its stamp
# matches and prov_check finds it working; a damaged one is built again.
#
# Before sourcing, set prov_name (the script's name, for messages).
#
# Settings (environment):
#   ZORIVEL_CACHE         cache folder (default: ${XDG_CACHE_HOME:-$HOME/.cache}/zorivel;
#                         a private GnuCOBOL is built there, so its path may hold
#                         only letters, digits and - . _ + , @ % = ~ /)
#   ZORIVEL_MIRROR        Debian mirror for the private apt configuration
#                         (default: the first Debian repository of the system's)
#   ZORIVEL_JOBS          parallel jobs of a build (default: nproc)
#   ZORIVEL_LOCK_TIMEOUT  seconds to wait for another run's lock (default: 1800)

say() { printf '%s: %s\n' "$prov_name" "$*" >&2; }
die() { say "error: $*"; exit 1; }

# The cache folder, absolute. Without ZORIVEL_CACHE it is under
# XDG_CACHE_HOME or HOME, and only an absolute one of them counts (as the XDG
# rules say); with neither, prov_lock refuses, so a run that needs no cache
# (a system GnuCOBOL) still works.
prov_cache=${ZORIVEL_CACHE:-}
prov_cache_error=
if [[ -z $prov_cache ]]; then
  if [[ ${XDG_CACHE_HOME:-} == /* ]]; then
    prov_cache=$XDG_CACHE_HOME/zorivel
  elif [[ ${HOME:-} == /* ]]; then
    prov_cache=$HOME/.cache/zorivel
  else
    prov_cache_error="HOME is empty or not set"
    [[ -z ${HOME:-} ]] || prov_cache_error="HOME is not an absolute path ($HOME)"
    prov_cache_error+=", so there is no cache folder; set ZORIVEL_CACHE"
  fi
elif [[ $prov_cache != /* ]]; then
  prov_cache=$PWD/$prov_cache
fi
prov_jobs=${ZORIVEL_JOBS:-$(nproc)}
[[ $prov_jobs =~ ^[1-9][0-9]*$ ]] || die "ZORIVEL_JOBS must be a number of jobs from 1 on, not '$prov_jobs'"
prov_make_args=()
prov_step="starting"

# ---- GnuCOBOL as every private build takes it -------------------------------
# Debian 13's gnucobol3 source package, its upstream tarball pinned: the
# host's 3.2 (gnucobol.sh) and the targets' (cross.sh).
readonly prov_cob_suite=trixie
readonly prov_cob_source_version=3.2-3
readonly prov_cob_tarball=gnucobol3_3.2.orig.tar.xz
readonly prov_cob_sha256=3bb48af46ced4779facf41fdc2ee60e4ccb86eaa99d010b36685315df39c2ee2
# The configure options of every GnuCOBOL built here (3.2, the snapshots of
# runtimes.sh, the targets'): the runtime and compiler without the optional
# file, screen, XML and JSON libraries and without translations.
readonly -a prov_cob_configure=(--without-db --without-curses --without-xml2 --without-json --disable-nls)

# prov_buildflags host|DEB-ARCH: Debian's build flags with all hardening, as
# Debian builds its own libcob (fortify, stack protector, RELRO, BIND_NOW),
# for the build machine or Debian architecture DEB-ARCH; sets prov_cflags,
# prov_cppflags and prov_ldflags. GnuCOBOL's configure hands CFLAGS and
# CPPFLAGS on to cobc's C compiler, so the map of the build folder that
# dpkg-buildflags adds (the current folder) is left out.
prov_buildflags() {
  local -a env=("DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath")
  [[ $1 == host ]] || env+=("DEB_HOST_ARCH=$1")
  command -v dpkg-buildflags >/dev/null 2>&1 ||
    die "dpkg-buildflags is missing (apt-get install dpkg-dev): a private GnuCOBOL is built with its flags"
  prov_step="reading Debian's build flags (dpkg-buildflags${1:+ for $1})"
  prov_cflags=$(env "${env[@]}" dpkg-buildflags --get CFLAGS)
  prov_cppflags=$(env "${env[@]}" dpkg-buildflags --get CPPFLAGS)
  prov_ldflags=$(env "${env[@]}" dpkg-buildflags --get LDFLAGS)
}

# prov_flags_key: the part of a GnuCOBOL prefix's key (after the sources'
# sha256) that says how it was built, after prov_buildflags: a change of a
# flag or an option builds it again.
prov_flags_key() {
  printf 'CFLAGS=%s CPPFLAGS=%s LDFLAGS=%s %s' "$prov_cflags" "$prov_cppflags" "$prov_ldflags" \
    "${prov_cob_configure[*]}"
}

# prov_space_left [FOLDER]: the file system of FOLDER (default the cache
# folder) has room for more (1 MiB and a file); true when that cannot be told.
prov_space_left() {
  local avail size files_total files_free
  read -r avail size files_total files_free < <(stat -f -c '%a %S %c %d' -- "${1:-$prov_cache}" 2>/dev/null) ||
    return 0
  (( avail * size >= 1048576 && (files_total == 0 || files_free > 0) ))
}

# The folders whose file system, when full, is named as the cause of a failed
# step: pairs of what it is and its path. A script may set others.
prov_watched=("cache folder" "$prov_cache")

# prov_no_space: when one of the watched folders is full, ends the script
# with one line that names the step and the folder.
prov_no_space() {
  local i
  for ((i = 0; i + 1 < ${#prov_watched[@]}; i += 2)); do
    [[ -z ${prov_watched[i + 1]} ]] || prov_space_left "${prov_watched[i + 1]}" ||
      die "$prov_step: no space left in the ${prov_watched[i]} ${prov_watched[i + 1]}"
  done
}

# prov_fail STATUS COMMAND: the ERR trap. Ends the script naming the step.
prov_fail() {
  trap - ERR
  prov_no_space
  die "$prov_step: '$2' failed with status $1"
}
set -E
trap '(( BASH_SUBSHELL )) || prov_fail "$?" "$BASH_COMMAND"' ERR

# prov_ready PREFIX KEY: PREFIX was completed by a run that stamped it with KEY.
prov_ready() {
  [[ -f $1/.complete && $(<"$1/.complete") == "$2" ]]
}

# prov_check PREFIX: PREFIX works as far as a cheap look tells: its
# cob-config reports a version and names a library folder (-L), and its
# cobcrun runs with that folder first on the library path and every symbol
# bound, loading the libcob of that folder. Otherwise prints what is wrong.
# A subshell: the loader settings stay in it.
prov_check() (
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

# prov_usable PREFIX KEY [GNUCOBOL-PREFIX]: PREFIX is complete with KEY and
# prov_check finds the GnuCOBOL in it (GNUCOBOL-PREFIX, default PREFIX)
# working. prov_discard removes a damaged one under the lock.
prov_usable() {
  prov_ready "$1" "$2" && prov_check "${3:-$1}" >/dev/null
}

# prov_sha256_ok FILE SHA256
prov_sha256_ok() {
  [[ -f $1 ]] && echo "$2  $1" | sha256sum --check --status 2>/dev/null
}

# prov_safe_path PATH: PATH can be a GnuCOBOL prefix. Its build writes the
# prefix unquoted into Makefiles, shell scripts and the runtime's ':'-separated
# search path, so only these characters are taken.
prov_safe_path() {
  [[ $1 =~ ^[-A-Za-z0-9/._+,@%=~]+$ ]]
}

# Takes the cache's lock for the rest of the script (the lock goes with the
# process, also when it is killed), then removes what killed runs left.
prov_lock() {
  [[ -n $prov_cache ]] || die "$prov_cache_error"
  prov_safe_path "$prov_cache" ||
    die "the cache folder '$prov_cache' has a character that GnuCOBOL's build does not take (a space, a quote, ';', ':' ...); set ZORIVEL_CACHE to a folder whose path has only letters, digits and - . _ + , @ % = ~ /"
  prov_step="making the cache folder $prov_cache"
  mkdir -p -- "$prov_cache"
  local lock=$prov_cache/.lock
  prov_step="opening the lock $lock"
  exec 9>"$lock"
  if ! flock -n 9; then
    say "waiting for another provisioning run (it holds $lock)"
    flock -w "${ZORIVEL_LOCK_TIMEOUT:-1800}" 9 ||
      die "another provisioning run has held $lock for ${ZORIVEL_LOCK_TIMEOUT:-1800} s; if it is stuck, end it (fuser -v $lock shows it)"
  fi
  local left
  for left in "$prov_cache"/build.*; do
    [[ -e $left ]] || continue
    say "removing $left, left by an interrupted run"
    prov_step="removing $left"
    rm -rf -- "$left"
  done
}

# prov_discard PREFIX KEY [GNUCOBOL-PREFIX]: under the lock, removes PREFIX
# unless it is complete with KEY (a half install of an older version of these
# scripts, or one made with another key) and, with GNUCOBOL-PREFIX, the
# GnuCOBOL there works (not one damaged since it was made): nothing that works.
prov_discard() {
  [[ -e $1 ]] || return 0
  local problem
  if ! prov_ready "$1" "$2"; then
    say "removing $1: it was not completed with the current sources"
  elif [[ -z ${3:-} ]] || problem=$(prov_check "$3"); then
    return 0
  else
    say "removing $1: it is damaged ($problem); it is made again"
  fi
  prov_step="removing $1"
  rm -rf -- "$1"
}

# prov_workdir: a new temporary folder in the cache (same file system as the
# prefixes, so that prov_commit's rename is one step); removed at exit.
prov_workdir() {
  prov_step="making a work folder in $prov_cache"
  prov_work=$(mktemp -d "$prov_cache/build.XXXXXX")
  trap 'rm -rf -- "$prov_work"' EXIT
}

# prov_run LOG COMMAND...: runs COMMAND with its output in LOG; when it fails
# the script ends naming the step: with one line when the cache's file system
# is full, else with the log's tail. The logs of a failed build are kept in
# the cache's logs/.
prov_run() {
  local log=$1 rc=0
  shift
  "$@" >"$log" 2>&1 || rc=$?
  (( rc == 0 )) && return 0
  trap - ERR
  prov_no_space
  tail -n 30 -- "$log" >&2 || true
  if [[ -n ${prov_work:-} && $log == "$prov_work"/* ]]; then
    { rm -rf -- "$prov_cache/logs" && mkdir -p -- "$prov_cache/logs" && cp -- "$prov_work"/*.log "$prov_cache/logs/"; } 2>/dev/null || true
  fi
  die "$prov_step: $1 failed with status $rc (log above; the logs are in $prov_cache/logs)"
}

# prov_build PREFIX TARBALL CONFIGURE-ARGUMENT...: unpacks TARBALL (one top
# folder) into a new work folder, configures it for PREFIX, builds it and
# installs it under the work folder's stage; sets prov_staged to the staged
# prefix. Make runs with the words of the array prov_make_args, if any.
prov_build() {
  local dest=$1 archive=$2 src name here=$PWD
  shift 2
  name=$(basename -- "$archive")
  prov_workdir
  prov_step="unpacking $name into $prov_work"
  prov_run "$prov_work/unpack.log" tar -xf "$archive" -C "$prov_work"
  src=$(find "$prov_work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [[ -d $src ]] || die "$prov_step: $name has no top folder"
  cd -- "$src" || die "$prov_step: cannot enter $src"
  prov_step="configuring $name for $dest in $src"
  prov_run "$prov_work/configure.log" ./configure --prefix="$dest" "$@"
  prov_step="building $name in $src"
  prov_run "$prov_work/make.log" make -j"$prov_jobs" "${prov_make_args[@]}"
  prov_step="installing $name into $prov_work/stage"
  prov_run "$prov_work/install.log" make install DESTDIR="$prov_work/stage" "${prov_make_args[@]}"
  cd -- "$here" || die "cannot go back to $here"
  prov_staged=$prov_work/stage$dest
}

# prov_commit STAGED PREFIX KEY: stamps the staged prefix and renames it into
# place. Under the lock, after prov_discard.
prov_commit() {
  prov_step="stamping $1"
  echo "$3" >"$1/.complete"
  prov_step="moving $1 to $2"
  mkdir -p -- "$(dirname -- "$2")"
  mv -T -- "$1" "$2"
}

# prov_commit_checked STAGED PREFIX KEY [GNUCOBOL-PREFIX]: prov_commit, then
# prov_check on the GnuCOBOL in its place (GNUCOBOL-PREFIX, default PREFIX; its
# files name that place); one that fails is removed before anyone saw it, and
# the script ends.
prov_commit_checked() {
  prov_commit "$1" "$2" "$3"
  local problem
  if ! problem=$(prov_check "${4:-$2}"); then
    rm -rf -- "$2"
    die "the GnuCOBOL just made in $2 does not work: $problem"
  fi
}

# prov_apt_init DIR SOURCES-LINE: a private apt configuration in DIR (its own
# source list, lists, cache and an empty dpkg status), the mirror taken from
# the system's configuration or ZORIVEL_MIRROR; sets prov_apt_opts and
# prov_mirror. SOURCES-LINE has @MIRROR@ where the mirror goes.
prov_apt_init() {
  local dir=$1 line=$2
  prov_step="setting up the private apt configuration in $dir"
  prov_mirror=${ZORIVEL_MIRROR:-}
  if [[ -z $prov_mirror ]]; then
    # shellcheck disable=SC2016 # apt's own $(FIELD) placeholders
    prov_mirror=$(apt-get indextargets --format '$(LABEL) $(REPO_URI)' 2>/dev/null |
                  awk '$1 == "Debian" { print $2; exit }')
  fi
  [[ -n $prov_mirror ]] || die "no Debian mirror in the system's apt configuration; set ZORIVEL_MIRROR"
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
  : >"$dir/status"
  echo "${line//@MIRROR@/$prov_mirror}" >"$dir/sources.list"
  prov_apt_opts=(
    -o "Dir::Etc::SourceList=$dir/sources.list"
    -o "Dir::Etc::SourceParts=/nonexistent"
    -o "Dir::State::Lists=$dir/lists"
    -o "Dir::State::status=$dir/status"
    -o "Dir::Cache=$dir/cache"
    -o "APT::Sandbox::User=root"
    -o "Acquire::Retries=2"
    -o "Acquire::http::Timeout=30"
    -o "Acquire::https::Timeout=30"
    -q
  )
}

# prov_apt_cause LOG STATUS: what made apt-get fail, from its messages in LOG.
prov_apt_cause() {
  local mirror=${prov_mirror:-of the system apt sources} line
  # A full disk shows in apt's later messages as a package it cannot locate.
  if [[ -n $prov_cache ]] && ! prov_space_left; then
    echo "no space left in the cache folder $prov_cache"
  elif line=$(grep -m1 'No space left on device' "$1"); then
    echo "no space left on a device: $line"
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

# prov_apt WHAT APT-GET-ARGUMENT...: runs apt-get (pass "${prov_apt_opts[@]}"
# for the private configuration); on failure says what failed -- a lock, the
# mirror, a checksum -- from apt's own messages, and exits. A held dpkg lock
# is waited for up to ZORIVEL_LOCK_TIMEOUT seconds.
prov_apt() {
  local what=$1 log rc=0
  shift
  log=$(mktemp)
  apt-get -o "DPkg::Lock::Timeout=${ZORIVEL_LOCK_TIMEOUT:-1800}" "$@" >&2 2>"$log" || rc=$?
  cat "$log" >&2
  # An update that could not fetch a list only warns and ends with 0.
  if (( rc == 0 )) && grep -qE '^W: (Failed to fetch|Some index files failed)' "$log"; then
    rc=100
  fi
  if (( rc != 0 )); then
    local cause
    cause=$(prov_apt_cause "$log" "$rc")
    rm -f "$log"
    die "$what: $cause"
  fi
  rm -f "$log"
}

# prov_fetch_source [--tar-only] SUITE PACKAGE=VERSION FILE SHA256 [FILE SHA256]...:
# files of Debian SUITE's source package PACKAGE in VERSION (its upstream
# tarball, with --tar-only that alone), fetched into $prov_cache/apt/src
# through a private apt configuration of that suite unless they are there,
# and checked against their pins, each failure said with its cause. Under the
# lock.
prov_fetch_source() {
  local -a only=()
  [[ $1 == --tar-only ]] && { only=(--tar-only); shift; }
  local suite=$1 package=$2 dir=$prov_cache/apt/$1 src=$prov_cache/apt/src missing=0 i file
  local -a pins=("${@:3}")
  for ((i = 0; i < ${#pins[@]}; i += 2)); do
    prov_sha256_ok "$src/${pins[i]}" "${pins[i + 1]}" || missing=1
  done
  ((missing)) || return 0
  prov_apt_init "$dir" "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] @MIRROR@ $suite main"
  mkdir -p -- "$src"
  say "fetching the $suite source of $package from $prov_mirror"
  prov_apt "apt-get update of the private $suite source list failed" "${prov_apt_opts[@]}" update
  cd -- "$src" || die "cannot enter $src"
  prov_apt "could not fetch Debian $suite's $package source into $src" \
    "${prov_apt_opts[@]}" source "${only[@]}" --download-only "$package"
  cd -- "$OLDPWD" || die "cannot go back to $OLDPWD"
  for ((i = 0; i < ${#pins[@]}; i += 2)); do
    file=$src/${pins[i]}
    [[ -f $file ]] ||
      die "apt-get source $package gave no ${pins[i]} in $src (the package's files are named otherwise now; it holds: $(cd -- "$src" && ls -m))"
    prov_sha256_ok "$file" "${pins[i + 1]}" ||
      die "$file does not have the pinned sha256 ${pins[i + 1]} (its sha256 is $(sha256sum -- "$file" | cut -d' ' -f1))"
  done
}

# prov_fetch_cob_source: the pinned GnuCOBOL tarball, fetched unless it is in
# the cache; sets prov_cob_source to its path. Under the lock.
prov_fetch_cob_source() {
  prov_fetch_source --tar-only "$prov_cob_suite" "gnucobol3=$prov_cob_source_version" \
    "$prov_cob_tarball" "$prov_cob_sha256"
  prov_cob_source=$prov_cache/apt/src/$prov_cob_tarball
}
