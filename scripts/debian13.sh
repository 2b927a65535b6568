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
#    (scripts/provision.sh). A run never changes it.
# 2. A run, in a private mount namespace (unshare --mount, so that nothing
#    stays mounted when it ends or is killed): an overlay over the root file
#    system whose changes go into a temporary folder and are dropped, /proc,
#    /dev, and <cache>/debs-trixie as apt's archive folder (each .deb is
#    downloaded once per machine). In it, a user who is not root clones this
#    repository's HEAD and runs, checking each outcome:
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
#
# Settings (environment): ZORIVEL_CACHE, ZORIVEL_MIRROR, ZORIVEL_LOCK_TIMEOUT
# (scripts/provision.sh).
set -euo pipefail
prov_name=debian13.sh
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
# shellcheck source=scripts/provision.sh
source "$root/scripts/provision.sh"

[[ $(id -u) -eq 0 ]] || die "needs root (debootstrap, mounts, chroot)"
for tool in unshare chroot git; do
  command -v "$tool" >/dev/null 2>&1 || die "'$tool' is missing"
done

readonly suite=trixie
readonly rootfs=$prov_cache/rootfs-$suite
readonly debs=$prov_cache/debs-$suite
# The key changes with what goes into the root file system.
readonly key="$suite minbase sudo,git lists"

started=$SECONDS
step() { say "$* ($((SECONDS - started)) s)"; }

# ---- 1. the root file system, once per machine ------------------------------
if ! prov_ready "$rootfs" "$key"; then
  prov_lock
  if ! prov_ready "$rootfs" "$key"; then
    prov_discard "$rootfs" "$key"
    command -v debootstrap >/dev/null 2>&1 || {
      say "installing debootstrap"
      prov_apt "debootstrap could not be installed" install -y -q --no-install-recommends debootstrap
    }
    mirror=${ZORIVEL_MIRROR:-}
    if [[ -z $mirror ]]; then  # as prov_apt_init reads it
      # shellcheck disable=SC2016 # apt's own $(FIELD) placeholders
      mirror=$(apt-get indextargets --format '$(LABEL) $(REPO_URI)' 2>/dev/null |
               awk '$1 == "Debian" { print $2; exit }')
    fi
    [[ -n $mirror ]] || die "no Debian mirror in the system's apt configuration; set ZORIVEL_MIRROR"
    prov_workdir
    step "debootstrap $suite from $mirror into $rootfs"
    debootstrap --variant=minbase --include=sudo,git "$suite" "$prov_work/root" "$mirror" \
      >"$prov_work/debootstrap.log" 2>&1 || {
      tail -n 20 "$prov_work/debootstrap.log" >&2
      die "debootstrap $suite failed (log above)"
    }
    # Its package lists, as a machine that was set up has them.
    cp /etc/resolv.conf "$prov_work/root/etc/resolv.conf"
    chroot "$prov_work/root" apt-get update -q >&2
    chroot "$prov_work/root" apt-get clean
    prov_commit "$prov_work/root" "$rootfs" "$key"
    step "root file system ready"
  fi
  exec 9>&-  # the cache's lock: the run below needs it no longer
fi
mkdir -p "$debs"

# ---- 2. the run, in a private mount namespace ---------------------------------
# A run's folder is locked while the run lasts (the lock goes with its last
# process); one that no run holds was left by a killed run and is removed.
for left in "${TMPDIR:-/tmp}"/zorivel-debian13.*; do
  [[ -f $left/.lock ]] || continue
  if flock -n "$left/.lock" true; then
    say "removing $left, left by a killed run"
    rm -rf "$left"
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zorivel-debian13.XXXXXX")
trap 'rm -rf "$work" ${prov_work:+"$prov_work"}' EXIT
exec 8>"$work/.lock"
flock 8
mkdir "$work/upper" "$work/overlay-work" "$work/merged"
git -C "$root" bundle create "$work/zorivel.bundle" HEAD 2>/dev/null ||
  die "git bundle of $root failed (is it a git clone with a commit?)"
# The README's example and the two lines it shows, from the README itself.
# shellcheck disable=SC2016 # sed's own $ and the README's
sed -n '/^```cobol$/,/^```$/{/^```/d;p}' "$root/README.md" >"$work/showplan.cob"
sed -n '/\$ .*\.\/showplan$/,/^$/{/\$/d;/^$/d;s/^    //;p}' "$root/README.md" >"$work/showplan.expected"
[[ -s $work/showplan.cob && $(wc -l <"$work/showplan.expected") -eq 2 ]] ||
  die "no COBOL example and its two lines of output in README.md"

cat >"$work/steps.sh" <<'STEPS'
#!/bin/bash
# Runs in the Debian 13 root, as root; the user's commands through runuser.
set -euo pipefail
say() { printf 'debian13.sh: %s (%d s)\n' "$*" "$SECONDS" >&2; }
fail() { printf 'debian13.sh: FAIL %s\n' "$*" >&2; exit 1; }
user=zorivel
home=/home/$user
as_user() {  # a login environment of its own: no CI, no setting of the caller
  runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" LANG=C.UTF-8 \
    PATH=/usr/local/bin:/usr/bin:/bin bash -c "cd $home/zorivel && $1"
}
sudo_rule=/etc/sudoers.d/$user

useradd -m -s /bin/bash "$user"
runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin \
  git -c init.defaultBranch=main clone -q -c advice.detachedHead=false /ci/zorivel.bundle "$home/zorivel"
dpkg-query -W gnucobol3 >/dev/null 2>&1 && fail "gnucobol3 is installed before deps.sh ran"

say "a. run.sh as a user without sudo"
rc=0
as_user 'bash scripts/run.sh' >/ci/a.out 2>/ci/a.err || rc=$?
[[ $rc -eq 1 && $(wc -l </ci/a.err) -eq 1 ]] &&
  grep -q 'as root run: apt-get install .*gnucobol3' /ci/a.err ||
  { cat /ci/a.err >&2; fail "run.sh without sudo: status $rc, not the one line for root"; }
[[ ! -e $home/zorivel/build ]] || fail "run.sh without sudo went on past deps.sh"
cat /ci/a.err >&2

say "b. run.sh with sudo without a password"
echo "$user ALL=(ALL) NOPASSWD: ALL" >"$sudo_rule"
chmod 0440 "$sudo_rule"
as_user 'bash scripts/run.sh' >/ci/b.out 2>/ci/b.err || { tail -n 40 /ci/b.err >&2; fail "run.sh with sudo"; }
grep -qx 'ZORIVEL: tariff=05 cdrs=08 loaded' /ci/b.out || { cat /ci/b.out >&2; fail "run.sh showed no summary line"; }
grep -q 'using the system GnuCOBOL 3\.2\.0 in /usr' /ci/b.err || fail "run.sh did not use the system's 3.2"
dpkg-query -W -f='${Version}\n' gnucobol3 >&2

say "c. test.sh"
as_user 'bash scripts/test.sh' >/ci/c.log 2>&1 || { tail -n 80 /ci/c.log >&2; fail "test.sh"; }
grep -E 'tests passed|clean$' /ci/c.log >&2
built=$(find "$home/.cache" -path '*/zorivel/gnucobol-*' -prune 2>/dev/null || true)
[[ -z $built ]] || fail "GnuCOBOL was built from source: $built"

say "d. run.sh without sudo, everything installed"
rm -f "$sudo_rule"
as_user 'bash scripts/run.sh' >/ci/d.out 2>/ci/d.err || { tail -n 20 /ci/d.err >&2; fail "run.sh without sudo"; }
grep -qx 'ZORIVEL: tariff=05 cdrs=08 loaded' /ci/d.out || fail "run.sh without sudo showed no summary line"

say "e. the .deb and the README's example"
as_user 'bash scripts/package.sh "$HOME/packages"' >/ci/e.out 2>/ci/e.err || { tail -n 20 /ci/e.err >&2; fail "package.sh"; }
(cd "$home/packages" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./zorivel_*.deb) >/ci/e.apt 2>&1 ||
  { tail -n 20 /ci/e.apt >&2; fail "apt-get install ./zorivel_*.deb"; }
mkdir "$home/example"
cp /ci/showplan.cob "$home/example/"
chown -R "$user:" "$home/example"
runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin bash -c \
  "cd $home/example && cobc -x -I /usr/share/zorivel/copy showplan.cob && ./showplan" >/ci/e.run 2>/ci/e.err ||
  { cat /ci/e.run /ci/e.err >&2; fail "the README's example against the installed package"; }
# Standard output as the README shows it; standard error (where Debian 13's
# libcob may warn about its libxml2) is shown, not compared.
diff /ci/showplan.expected /ci/e.run >&2 || fail "the README's example printed other lines"
cat /ci/e.run /ci/e.err >&2
say "all passed"
STEPS
chmod 0755 "$work"
chmod 0644 "$work/zorivel.bundle" "$work/showplan.cob" "$work/showplan.expected"

# The upper layer is the run's: the root file system stays as it was made.
# shellcheck disable=SC2016 # expanded by the inner shell
unshare --mount --propagation private -- bash -euc '
  rootfs=$1 work=$2 debs=$3
  m=$work/merged
  mount -t overlay overlay -o "lowerdir=$rootfs,upperdir=$work/upper,workdir=$work/overlay-work" "$m"
  mount -t proc proc "$m/proc"
  mount --rbind /dev "$m/dev"
  mount --bind "$debs" "$m/var/cache/apt/archives"
  mkdir -p "$m/ci"
  mount --bind "$work" "$m/ci"
  cp /etc/resolv.conf "$m/etc/resolv.conf"
  exec chroot "$m" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    bash /ci/steps.sh
' _ "$rootfs" "$work" "$debs"
step "Debian 13: both commands, the package and the example passed"
