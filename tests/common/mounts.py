"""What the full-disk cases need: a small tmpfs mounted in a private mount
namespace (so that nothing stays mounted when a test ends or is killed).

  refusal()   why no such tmpfs can be mounted here, or None
"""
import os
import subprocess


def refusal():
    if os.geteuid() != 0:
        return "mounting a small tmpfs needs root"
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                            "mount -t tmpfs -o size=64k zorivel-probe /mnt"], capture_output=True, text=True)
    if probe.returncode != 0:
        return "no private mount namespace here: " + probe.stderr.strip()
    return None
