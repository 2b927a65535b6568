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
#      e. the Debian packages as docs/packaging.md makes them: `apt-get
#         build-dep ./` as root, the orig tarball and `dpkg-buildpackage -us
#         -uc` (the suite run) as the user, lintian without an error or a
#         warning, the three packages installed with apt-get as root, and the
#         README's example with `cobc -x -I /usr/share/zorivel/copy` and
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

# make_rootfs WORK: the root file system made in WORK/root, with its
# package lists, as a machine that was set up has them; prints it.
make_rootfs() {
  local root=$1/root mirror
  if ! command -v debootstrap >/dev/null 2>&1; then
    say "installing debootstrap"
    apt_run "debootstrap could not be installed" "" install -y -q --no-install-recommends debootstrap
  fi
  mirror=$(apt_mirror)
  say "debootstrap $suite from $mirror into $root"
  run "$1/debootstrap.log" "debootstrap $suite into $root" \
    debootstrap --variant=minbase --include=sudo,git "$suite" "$root" "$mirror"
  run - "copying the name server settings into $root" cp /etc/resolv.conf "$root/etc/resolv.conf"
  run "$1/apt.log" "apt-get update in $root" chroot "$root" apt-get update -q
  run "$1/apt.log" "apt-get clean in $root" chroot "$root" apt-get clean
  say "root file system made ($SECONDS s)"
  printf '%s\n' "$root"
}

# rootfs CACHE: prints the root file system, made when it is missing.
rootfs() {
  provide "$1" "$1/rootfs-$suite" "$rootfs_key" "" make_rootfs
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
  # Under TMPDIR's lock, so that no run takes another's new folder for a
  # killed run's before that run has locked it.
  exec 7>"$tmp/zorivel-debian13.lock"
  flock 7
  remove_left "$tmp"
  work=$(mktemp -d "$tmp/zorivel-debian13.XXXXXX")
  namespace=
  trap finish EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  exec 8>"$work/.lock"
  flock 8
  exec 7>&-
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
