#!/usr/bin/env bash
# The README's two commands on Debian 13, as a user who is not root, in a
# Debian 13 root file system on this machine; then the project's .deb
# installed there and the README's COBOL example built and run against it
# with no setting. CI runs it (.ci/run); it needs root (mounts, chroot).
#
#   bash scripts/debian13.sh
#
# 1. The root file system: `debootstrap --variant=minbase trixie` with sudo
#    and git, from the Debian mirror of the system's apt configuration (or
#    ZORIVEL_MIRROR), with its package lists, made once per machine into
#    <cache>/rootfs-trixie in a build.* folder under the cache's lock and
#    renamed into place when complete, as the GnuCOBOL prefixes are
#    (scripts/lib.sh). A run never changes it.
# 2. A run, in a folder of its own under TMPDIR and in private PID and mount
#    namespaces whose init (scripts/root/enter.sh) is this script's child:
#    an overlay over the root file system whose changes go into the run's
#    folder, /proc, /dev, and the run's own copy of <cache>/debs-trixie as
#    apt's archive folder (so runs at once never share apt's lock; the
#    packages a run fetched are added to the cache's folder when it
#    passed). In it, scripts/root/debian13-steps.sh has a user who is not
#    root clone this repository's HEAD and run, checking each outcome:
#      a. scripts/run.sh without sudo: stops at once with the apt-get line
#         for root, builds nothing;
#      b. scripts/run.sh with sudo without a password: deps.sh installs what
#         is missing, Debian 13's gnucobol3 among them, and the system's 3.2
#         is used;
#      c. scripts/test.sh (not under CI, as a user runs it: the clone has no
#         snapshots beside it, so the runtime tests skip and say why; the
#         host's run has them all), and nothing of GnuCOBOL is built;
#      d. scripts/run.sh again without sudo, everything being installed;
#      e. scripts/package.sh, `apt-get install ./zorivel_*.deb` as root, and
#         the README's example with `cobc -x -I /usr/share/zorivel/copy` and
#         `./showplan`, no setting.
#    However the script ends (a failure, a signal), the namespaces' init is
#    killed and waited for, so that nothing of the run is left running,
#    before the run's folder is removed; killed by SIGKILL, the script takes
#    the namespaces with it, and its folder (no run holds its lock) is
#    removed by the next run.
#
# Settings (environment): ZORIVEL_CACHE, ZORIVEL_MIRROR, ZORIVEL_LOCK_TIMEOUT
# (scripts/lib.sh), TMPDIR.
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

readonly suite=trixie
# The key changes with what goes into the root file system.
readonly rootfs_key="$suite minbase sudo,git lists"

# rootfs CACHE: prints the root file system, made when it is missing.
rootfs() {
  local cache=$1 rootfs=$1/rootfs-$suite mirror work
  if ready "$rootfs" "$rootfs_key"; then printf '%s\n' "$rootfs"; return; fi
  lock_cache "$cache"
  if ! ready "$rootfs" "$rootfs_key"; then
    discard "$rootfs" "$rootfs_key"
    if ! command -v debootstrap >/dev/null 2>&1; then
      say "installing debootstrap"
      apt_run "debootstrap could not be installed" "" install -y -q --no-install-recommends debootstrap
    fi
    mirror=$(apt_mirror)
    work=$(workdir "$cache")
    remove_at_exit "$work"
    say "debootstrap $suite from $mirror into $rootfs"
    run "$work/debootstrap.log" "debootstrap $suite into $work/root" \
      debootstrap --variant=minbase --include=sudo,git "$suite" "$work/root" "$mirror"
    # Its package lists, as a machine that was set up has them.
    run - "copying the name server settings into $work/root" cp /etc/resolv.conf "$work/root/etc/resolv.conf"
    run "$work/apt.log" "apt-get update in $work/root" chroot "$work/root" apt-get update -q
    run "$work/apt.log" "apt-get clean in $work/root" chroot "$work/root" apt-get clean
    commit "$work/root" "$rootfs" "$rootfs_key"
    rm -rf -- "$work"
    say "root file system ready ($SECONDS s)"
  fi
  exec 9>&-  # the cache's lock: the run needs it no longer
  printf '%s\n' "$rootfs"
}

# remove_left TMP: removes the run folders in TMP that killed runs left: a
# run's folder is locked while the run lasts (the lock goes with its last
# process).
remove_left() {
  local left
  for left in "$1"/zorivel-debian13.*; do
    [[ -f $left/.lock ]] || continue
    if flock -n "$left/.lock" true; then
      say "removing $left, left by a killed run"
      run - "removing $left" rm -rf -- "$left"
    fi
  done
}

# prepare ROOT WORK DEBS: the run's folder: the overlay's folders, the run's
# own copy of the package folder DEBS (hard links where it can), the clone's
# bundle, the scripts of the root and the README's example and the two lines
# it shows.
prepare() {
  local root=$1 work=$2 debs=$3
  run - "making the run's folders in $work" mkdir -- "$work/upper" "$work/overlay-work" "$work/merged"
  cp -al -- "$debs" "$work/debs" 2>/dev/null || {
    rm -rf -- "$work/debs"
    run - "copying $debs into $work" cp -a -- "$debs" "$work/debs"
  }
  git -C "$root" bundle create "$work/zorivel.bundle" HEAD 2>/dev/null ||
    die "git bundle of $root failed (is it a git clone with a commit?)"
  run - "copying the scripts of the root into $work" \
    cp -- "$root/scripts/lib.sh" "$root/scripts/root/debian13-steps.sh" "$work/"
  # shellcheck disable=SC2016 # sed's own $ and the README's
  sed -n '/^```cobol$/,/^```$/{/^```/d;p}' "$root/README.md" >"$work/showplan.cob"
  sed -n '/\$ .*\.\/showplan$/,/^$/{/\$/d;/^$/d;s/^    //;p}' "$root/README.md" >"$work/showplan.expected"
  [[ -s $work/showplan.cob && $(wc -l <"$work/showplan.expected") -eq 2 ]] ||
    die "no COBOL example and its two lines of output in README.md"
  chmod 0755 "$work"
  chmod 0644 "$work/zorivel.bundle" "$work/showplan.cob" "$work/showplan.expected" "$work/lib.sh" \
    "$work/debian13-steps.sh"
}

# keep_packages WORK DEBS: the packages the run fetched, added to DEBS (each
# written under a temporary name and renamed: runs at once add the same
# file alike).
keep_packages() {
  local deb name
  for deb in "$1"/debs/*.deb; do
    name=${deb##*/}
    [[ -f $deb && ! -e $2/$name ]] || continue
    if ! { cp -- "$deb" "$2/.$name.$$" && mv -f -- "$2/.$name.$$" "$2/$name"; }; then
      rm -f -- "$2/.$name.$$"
    fi
  done
}

# stop_namespace PID: kills the unshare process PID and the namespaces' init
# (its child), and waits until the init is gone: the kernel then has ended
# every other process of the PID namespace.
stop_namespace() {
  local pid=$1 init tries
  kill -0 "$pid" 2>/dev/null || return 0
  init=$(cat "/proc/$pid/task/$pid/children" 2>/dev/null) || init=
  kill -KILL "$pid" ${init:+$init} 2>/dev/null || true
  for ((tries = 0; tries < 300; tries++)); do
    [[ -n $init && -e /proc/$init ]] || kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  say "the run's namespace (init $init) did not end in 30 s"
}

# The end of the script, however it ends: the namespace, then the folder.
finish() {
  [[ -z ${namespace:-} ]] || stop_namespace "$namespace"
  [[ -z ${work:-} ]] || rm -rf -- "$work"
}

main() {
  check_settings
  [[ $(id -u) -eq 0 ]] || die "needs root (debootstrap, mounts, chroot)"
  need unshare setpriv chroot git flock
  local root cache rootfs debs tmp=${TMPDIR:-/tmp} rc=0
  root=$(project_root)
  cache=$(cache_dir)
  rootfs=$(rootfs "$cache")
  debs=$cache/debs-$suite
  run - "making $debs" mkdir -p -- "$debs"
  remove_left "$tmp"
  work=$(mktemp -d "$tmp/zorivel-debian13.XXXXXX")
  namespace=
  trap finish EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  exec 8>"$work/.lock"
  flock 8
  prepare "$root" "$work" "$debs"
  # The namespaces' init is unshare's child and is killed when unshare is;
  # unshare is killed when this script ends, also by SIGKILL (setpriv's
  # parent death signal).
  setpriv --pdeathsig KILL unshare --pid --fork --kill-child --mount --propagation private -- \
    bash "$root/scripts/root/enter.sh" "$rootfs" "$work" 8>&- &
  namespace=$!
  wait "$namespace" || rc=$?
  namespace=
  (( rc == 0 )) || die "the run in the Debian 13 root failed with status $rc (its step is named above)"
  keep_packages "$work" "$debs"
  say "Debian 13: both commands, the package and the example passed ($SECONDS s)"
}

main "$@"
