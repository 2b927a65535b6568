#!/usr/bin/env bash
# Runs in the Debian 13 root of scripts/debian13.sh, as root, with the run's
# folder as /ci (the clone's bundle, scripts/lib.sh, the README's example);
# the user's commands through runuser. Each step checks its outcome and ends
# the run naming it when that is not what a user must see.
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source /ci/lib.sh

readonly user=zorivel
readonly home=/home/zorivel
readonly sudo_rule=/etc/sudoers.d/zorivel
readonly summary='ZORIVEL: tariff=05 cdrs=08 loaded'

# as_user COMMAND: COMMAND in the clone as the user, in a login environment
# of its own: no CI, no setting of the caller.
as_user() {
  runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" LANG=C.UTF-8 \
    PATH=/usr/local/bin:/usr/bin:/bin bash -c "cd $home/zorivel && $1"
}

# show_and_die FILE... -- MESSAGE: the files' last lines, then the end of the run.
show_and_die() {
  local -a files=()
  while [[ $1 != -- ]]; do files+=("$1"); shift; done
  shift
  tail -n 60 -- "${files[@]}" >&2 || true
  die "$*"
}

setup() {
  useradd -m -s /bin/bash "$user"
  runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin \
    git -c init.defaultBranch=main clone -q -c advice.detachedHead=false /ci/zorivel.bundle "$home/zorivel"
  ! dpkg-query -W gnucobol3 >/dev/null 2>&1 || die "gnucobol3 is installed before deps.sh ran"
}

without_sudo() {
  say "a. run.sh as a user without sudo ($SECONDS s)"
  local rc=0
  as_user 'bash scripts/run.sh' >/ci/a.out 2>/ci/a.err || rc=$?
  if [[ $rc -ne 1 || $(wc -l </ci/a.err) -ne 1 ]] || ! grep -q 'as root run: apt-get install .*gnucobol3' /ci/a.err; then
    show_and_die /ci/a.err -- "a. run.sh without sudo: status $rc, not the one line for root"
  fi
  [[ ! -e $home/zorivel/build ]] || die "a. run.sh without sudo went on past deps.sh"
  cat /ci/a.err >&2
}

with_sudo() {
  say "b. run.sh with sudo without a password ($SECONDS s)"
  echo "$user ALL=(ALL) NOPASSWD: ALL" >"$sudo_rule"
  chmod 0440 "$sudo_rule"
  as_user 'bash scripts/run.sh' >/ci/b.out 2>/ci/b.err || show_and_die /ci/b.err -- "b. run.sh with sudo failed"
  grep -qxF "$summary" /ci/b.out || show_and_die /ci/b.out -- "b. run.sh showed no summary line"
  grep -q 'using the system GnuCOBOL 3\.2\.0 in /usr' /ci/b.err || die "b. run.sh did not use the system's 3.2"
  dpkg-query -W -f='${Version}\n' gnucobol3 >&2
}

test_suite() {
  say "c. test.sh ($SECONDS s)"
  local built
  as_user 'bash scripts/test.sh' >/ci/c.log 2>&1 || show_and_die /ci/c.log -- "c. test.sh failed"
  grep -E 'tests passed|clean$' /ci/c.log >&2
  built=$(find "$home/.cache" -path '*/zorivel/gnucobol-*' -prune 2>/dev/null || true)
  [[ -z $built ]] || die "c. GnuCOBOL was built from source: $built"
}

installed_without_sudo() {
  say "d. run.sh without sudo, everything installed ($SECONDS s)"
  rm -f "$sudo_rule"
  as_user 'bash scripts/run.sh' >/ci/d.out 2>/ci/d.err || show_and_die /ci/d.err -- "d. run.sh without sudo failed"
  grep -qxF "$summary" /ci/d.out || die "d. run.sh without sudo showed no summary line"
}

package_and_example() {
  say "e. the .deb and the README's example ($SECONDS s)"
  # shellcheck disable=SC2016 # the user's shell expands HOME
  as_user 'bash scripts/package.sh "$HOME/packages"' >/ci/e.out 2>/ci/e.err ||
    show_and_die /ci/e.err -- "e. package.sh failed"
  (cd "$home/packages" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./zorivel_*.deb) >/ci/e.apt 2>&1 ||
    show_and_die /ci/e.apt -- "e. apt-get install ./zorivel_*.deb failed"
  mkdir "$home/example"
  cp /ci/showplan.cob "$home/example/"
  chown -R "$user:" "$home/example"
  runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin bash -c \
    "cd $home/example && cobc -x -I /usr/share/zorivel/copy showplan.cob && ./showplan" >/ci/e.run 2>/ci/e.err ||
    show_and_die /ci/e.run /ci/e.err -- "e. the README's example failed against the installed package"
  # Standard output as the README shows it; standard error (where Debian 13's
  # libcob may warn about its libxml2) is shown, not compared.
  diff /ci/showplan.expected /ci/e.run >&2 || die "e. the README's example printed other lines"
  cat /ci/e.run /ci/e.err >&2
}

main() {
  setup
  without_sudo
  with_sudo
  test_suite
  installed_without_sudo
  package_and_example
  say "all passed ($SECONDS s)"
}

main "$@"
