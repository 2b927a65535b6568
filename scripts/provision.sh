# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # prov_name is set, and prov_staged and the like read, by the scripts that source this file
# Shared by the provisioning scripts (gnucobol.sh, runtimes.sh, cross.sh);
# sourced, not run.
#
# A provisioned prefix lives in the cache folder and is only ever made in one
# step: it is built (or unpacked) in a temporary build.* folder of the cache,
# checked, stamped with a key, and renamed into place. A prefix that carries
# its stamp is never removed or changed again, so a prefix that one run
# printed stays good while other runs work. Fetching and building happen
# under one lock on the cache; the run that holds it removes what killed
# runs left: build.* folders, and the prefix it is to make when that has no
# stamp (a half install of an older version of these scripts).
#
# Before sourcing, set prov_name (the script's name, for messages).
#
# Settings (environment):
#   ZORIVEL_CACHE         cache folder (default: ${XDG_CACHE_HOME:-$HOME/.cache}/zorivel)
#   ZORIVEL_MIRROR        Debian mirror for the private apt configuration
#                         (default: the first Debian repository of the system's)
#   ZORIVEL_JOBS          parallel jobs of a build (default: nproc)
#   ZORIVEL_LOCK_TIMEOUT  seconds to wait for another run's lock (default: 1800)

say() { printf '%s: %s\n' "$prov_name" "$*" >&2; }
die() { say "error: $*"; exit 1; }

prov_cache=${ZORIVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zorivel}
prov_jobs=${ZORIVEL_JOBS:-$(nproc)}
prov_make_args=()

# prov_ready PREFIX KEY: PREFIX was completed by a run that stamped it with KEY.
prov_ready() {
  [[ -f $1/.complete && $(<"$1/.complete") == "$2" ]]
}

# prov_sha256_ok FILE SHA256
prov_sha256_ok() {
  [[ -f $1 ]] && echo "$2  $1" | sha256sum --check --status 2>/dev/null
}

# Takes the cache's lock for the rest of the script (the lock goes with the
# process, also when it is killed), then removes what killed runs left.
prov_lock() {
  mkdir -p "$prov_cache"
  local lock=$prov_cache/.lock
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
    rm -rf "$left"
  done
}

# prov_discard PREFIX KEY: under the lock, removes PREFIX unless it is complete
# with KEY (a half install of an older version of these scripts, or one made
# with another key: nothing the lock's holder handed out).
prov_discard() {
  if [[ -e $1 ]] && ! prov_ready "$1" "$2"; then
    say "removing $1: it was not completed with the current sources"
    rm -rf "$1"
  fi
}

# prov_workdir: a new temporary folder in the cache (same file system as the
# prefixes, so that prov_commit's rename is one step); removed at exit.
prov_workdir() {
  prov_work=$(mktemp -d "$prov_cache/build.XXXXXX")
  trap 'rm -rf "$prov_work"' EXIT
}

# prov_build PREFIX TARBALL CONFIGURE-ARGUMENT...: unpacks TARBALL (one top
# folder) into a new work folder, configures it for PREFIX, builds it and
# installs it under the work folder's stage; sets prov_staged to the staged
# prefix. Make runs with the words of the array prov_make_args, if any. On
# failure the logs' tail is shown and the logs are kept in the cache's logs/.
prov_build() {
  local dest=$1 archive=$2 src
  shift 2
  prov_workdir
  tar -xf "$archive" -C "$prov_work"
  src=$(find "$prov_work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  (
    cd "$src"
    run_logged() { local log=$1; shift; "$@" >"$log" 2>&1 || { tail -n 30 "$log" >&2; exit 1; }; }
    run_logged "$prov_work/configure.log" ./configure --prefix="$dest" "$@"
    run_logged "$prov_work/make.log" make -j"$prov_jobs" "${prov_make_args[@]}"
    run_logged "$prov_work/install.log" make install DESTDIR="$prov_work/stage" "${prov_make_args[@]}"
  ) || {
    rm -rf "$prov_cache/logs" && mkdir -p "$prov_cache/logs" && cp "$prov_work"/*.log "$prov_cache/logs/"
    die "the build of $(basename "$archive") for $dest failed (log above; the whole logs in $prov_cache/logs)"
  }
  prov_staged=$prov_work/stage$dest
}

# prov_commit STAGED PREFIX KEY: stamps the staged prefix and renames it into
# place. Under the lock, after prov_discard.
prov_commit() {
  echo "$3" >"$1/.complete"
  mkdir -p "$(dirname "$2")"
  mv -T "$1" "$2"
}

# prov_apt_init DIR SOURCES-LINE: a private apt configuration in DIR (its own
# source list, lists, cache and an empty dpkg status), the mirror taken from
# the system's configuration or ZORIVEL_MIRROR; sets prov_apt_opts and
# prov_mirror. SOURCES-LINE has @MIRROR@ where the mirror goes.
prov_apt_init() {
  local dir=$1 line=$2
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
  # A user who may not take the lock gets "Permission denied" and "are you
  # root?" beside apt's lock messages: that is no lock held by another.
  if line=$(grep -m1 -E 'Permission denied|are you root' "$1"); then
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

# prov_fetch_source [--tar-only] SUITE PACKAGE FILE SHA256 [FILE SHA256]...:
# files of Debian SUITE's source package PACKAGE (its upstream tarball, with
# --tar-only that alone), fetched into $prov_cache/apt/src through a private
# apt configuration of that suite unless they are there, and checked against
# their pins, each failure said with its cause. Under the lock.
prov_fetch_source() {
  local -a only=()
  [[ $1 == --tar-only ]] && { only=(--tar-only); shift; }
  local suite=$1 package=$2 dir=$prov_cache/apt/$1 src=$prov_cache/apt/src missing=0 i
  local -a pins=("${@:3}")
  for ((i = 0; i < ${#pins[@]}; i += 2)); do
    prov_sha256_ok "$src/${pins[i]}" "${pins[i + 1]}" || missing=1
  done
  ((missing)) || return 0
  prov_apt_init "$dir" "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] @MIRROR@ $suite main"
  mkdir -p "$src"
  say "fetching the $suite source of $package from $prov_mirror"
  prov_apt "apt-get update of the private $suite source list failed" "${prov_apt_opts[@]}" update
  (cd "$src" && prov_apt "could not fetch Debian $suite's $package source" \
     "${prov_apt_opts[@]}" source "${only[@]}" --download-only "$package")
  for ((i = 0; i < ${#pins[@]}; i += 2)); do
    prov_sha256_ok "$src/${pins[i]}" "${pins[i + 1]}" ||
      die "${pins[i]} does not have the pinned sha256 ${pins[i + 1]} (its sha256 is $(sha256sum "$src/${pins[i]}" | cut -d' ' -f1))"
  done
}
