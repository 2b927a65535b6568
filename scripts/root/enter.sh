#!/usr/bin/env bash
# The init of scripts/debian13.sh's private PID and mount namespaces (run by
# unshare --pid --fork --kill-child --mount): mounts the run's root (an
# overlay over the root file system whose changes go into the run's folder),
# /proc, /dev, the run's own package folder as apt's archive folder and the
# run's folder as /ci, then runs scripts/root/debian13-steps.sh in it. When
# this process ends, the kernel ends every other process of the namespace,
# and the mounts go with the namespace.
#
#   enter.sh ROOTFS RUN-FOLDER
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/../lib.sh"

main() {
  [[ $# -eq 2 ]] || die "usage: enter.sh ROOTFS RUN-FOLDER"
  local rootfs=$1 work=$2 m=$2/merged rc=0
  run - "mounting the overlay of $rootfs on $m" mount -t overlay overlay \
    -o "lowerdir=$rootfs,upperdir=$work/upper,workdir=$work/overlay-work" "$m"
  run - "mounting /proc in $m" mount -t proc proc "$m/proc"
  run - "mounting /dev in $m" mount --rbind /dev "$m/dev"
  run - "mounting the run's packages on $m/var/cache/apt/archives" mount --bind "$work/debs" "$m/var/cache/apt/archives"
  run - "making $m/ci" mkdir -p -- "$m/ci"
  run - "mounting $work on $m/ci" mount --bind "$work" "$m/ci"
  run - "copying the name server settings into $m" cp /etc/resolv.conf "$m/etc/resolv.conf"
  # Not exec'd: this process stays the namespace's init and reaps orphans.
  chroot "$m" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    bash /ci/debian13-steps.sh || rc=$?
  return "$rc"
}

main "$@"
