#!/usr/bin/env python3
"""The shipped files built twice, as users build them: in this checkout
with this HOME and its cache folder, and in a new clone of its HEAD with a
HOME and so a cache folder of its own, at once: the Linux packages
(scripts/package.sh; the Debian packages only where their Build-Depends are
met, else the archive alone) and the Windows archive (scripts/cross.sh: here
with the Windows suite unless --windows-built, in the new clone with
--build-only, without the tests, as a shop builds it). The two builds' files
must be byte-identical, and no binary in them may name a folder of its
build: the clone, HOME, the cache folder or a temporary build folder in it.

    two_clones.py [--windows-built] SCRATCH      (bash .ci/run runs it)

--windows-built: this checkout's Windows archive is the one that
scripts/cross.sh has just built and tested here (as .ci/run does before), so
only the new clone builds one.

SCRATCH is emptied and holds the new clone and both builds' packages;
ZORIVEL_JOBS (default 2) is each build's parallel jobs. The new clone's cache
fetches its sources from the Debian mirror. The checkout's own build reuses
its cache, so only the new clone builds everything from nothing.
"""
import gzip
import io
import os
import shutil
import subprocess
import sys
import tarfile
import threading
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import build_paths  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINDOWS = "x86_64-w64-mingw32"


class Clone:
    """A build in a new clone under SCRATCH/NAME/FOLDER with its own HOME, or,
    with FOLDER None, in this checkout with this HOME."""
    def __init__(self, scratch, name, folder):
        self.top = os.path.join(scratch, name)
        self.new = folder is not None
        self.home = os.path.join(self.top, "home") if self.new else os.path.expanduser("~")
        self.path = os.path.join(self.top, folder) if self.new else SOURCE
        self.out = os.path.join(self.top, "packages")
        self.log = os.path.join(self.top, "log")
        self.failure = None
        self.files = {}

    def env(self):
        keep = ("PATH", "LANG", "TMPDIR") + (() if self.new else ("ZORIVEL_CACHE",))
        env = {k: v for k, v in os.environ.items() if k in keep}
        env.update(HOME=self.home, ZORIVEL_JOBS=os.environ.get("ZORIVEL_JOBS", "2"))
        return env

    def step(self, what, command, **extra):
        with open(self.log, "a") as log:
            log.write("$ %s\n" % " ".join(command))
            log.flush()
            run = subprocess.run(command, cwd=self.path, env=dict(self.env(), **extra), stdout=subprocess.PIPE,
                                 stderr=log, text=True, check=False)
        if run.returncode != 0:
            raise RuntimeError("%s failed with status %d (log: %s)" % (what, run.returncode, self.log))
        return run.stdout

    def build(self, package_options, windows_built):
        try:
            os.makedirs(self.top)
            if self.new:
                os.makedirs(self.home)
                subprocess.run(["git", "clone", "-q", "--no-hardlinks", SOURCE, self.path], check=True)
            self.step("package.sh", ["bash", "scripts/package.sh"] + package_options + [self.out])
            if self.new:
                self.step("cross.sh " + WINDOWS, ["bash", "scripts/cross.sh", "--build-only", WINDOWS])
            elif not windows_built:
                self.step("cross.sh " + WINDOWS, ["bash", "scripts/cross.sh", WINDOWS])
            for folder in (self.out, os.path.join(self.path, "build-" + WINDOWS)):
                for name in os.listdir(folder):
                    if name.endswith((".deb", ".tar.gz", ".zip")):
                        with open(os.path.join(folder, name), "rb") as f:
                            self.files[name] = f.read()
        except (RuntimeError, subprocess.CalledProcessError, OSError, IndexError) as error:
            self.failure = str(error)

    def folders(self):
        """The folders of this build that no shipped binary may name."""
        cache = os.environ.get("ZORIVEL_CACHE") if not self.new else None
        return [self.path, self.home, cache or os.path.join(self.home, ".cache", "zorivel"), self.top]


def members(name, data):
    """The regular files of a package: (member name, bytes)."""
    if name.endswith(".zip"):
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            return [(i.filename, z.read(i)) for i in z.infolist() if not i.is_dir()]
    if name.endswith(".tar.gz"):
        with tarfile.open(fileobj=io.BytesIO(gzip.decompress(data))) as t:
            return [(m.name, t.extractfile(m).read()) for m in t.getmembers() if m.isfile()]
    if name.endswith(".deb"):
        data_tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", "/dev/stdin"], input=data,
                                  capture_output=True, check=True).stdout
        with tarfile.open(fileobj=io.BytesIO(data_tar)) as t:
            return [(m.name, t.extractfile(m).read()) for m in t.getmembers() if m.isfile()]
    raise ValueError(name)


def binary(data):
    return data.startswith((b"\x7fELF", b"MZ"))


def named_folders(clone, name, data):
    """What in the package NAME of CLONE names a folder of its build."""
    found = []
    for member, content in members(name, data):
        if not binary(content):
            continue
        found += ["%s names %s" % (member, folder) for folder in build_paths.named(content, clone.folders())]
    return found


def main():
    args = sys.argv[1:]
    windows_built = args[:1] == ["--windows-built"]
    if windows_built:
        args = args[1:]
    if len(args) != 1:
        print("usage: two_clones.py [--windows-built] SCRATCH", file=sys.stderr)
        return 2
    scratch = os.path.abspath(args[0])
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    # A folder with a space cannot hold a GnuCOBOL prefix: the second HOME
    # and clone differ in length and name instead.
    clones = [Clone(scratch, "this-checkout", None), Clone(scratch, "another-user", "work/src/a-longer-clone-name")]
    # The Debian packages where their Build-Depends are met (Debian 13), else
    # the archive alone; the package tests of such a system compare the
    # Debian packages of two builds too.
    debs = subprocess.run(["dpkg-checkbuilddeps", "-Pnocheck"], cwd=SOURCE, capture_output=True).returncode == 0
    options = [] if debs else ["--archive"]
    threads = [threading.Thread(target=c.build, args=(options, windows_built)) for c in clones]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    failures = ["%s: %s" % (c.top, c.failure) for c in clones if c.failure]
    if not failures:
        one, two = clones
        made = sorted(one.files)
        if made != sorted(two.files) or not all(any(n.endswith(s) for n in made) for s in (".zip", ".tar.gz")):
            failures.append("the clones made other files: %s and %s" % (sorted(one.files), sorted(two.files)))
        for name in sorted(set(one.files) & set(two.files)):
            if one.files[name] != two.files[name]:
                differ = [m for (m, a), (_, b) in zip(members(name, one.files[name]), members(name, two.files[name]))
                          if a != b]
                failures.append("%s differs between the clones (members: %s)" % (name, ", ".join(differ) or "?"))
            for clone in clones:
                failures += ["%s of %s: %s" % (name, clone.top, f)
                             for f in named_folders(clone, name, clone.files[name])]
    for f in failures:
        print("two_clones: FAIL " + f)
    if failures:
        return 1
    print("two_clones: %s identical from both clones, naming no build folder"
          % ", ".join("%s (%d bytes)" % (n, len(d)) for n, d in sorted(clones[0].files.items())))
    shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
