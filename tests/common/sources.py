"""A copy of the project's sources, as a clone has them, for a test that
builds them elsewhere.

  copy(source, folder)   copies source into folder (made anew), without
                         version control and without build folders: those
                         named build*, and any other that holds a
                         CMakeCache.txt (debhelper's obj-<multiarch>, in
                         which the test itself may run)
"""
import os
import shutil


def copy(source, folder):
    def left_out(where, names):
        if where != source:
            return []
        return [n for n in names if n.startswith(("build", ".git"))
                or os.path.isfile(os.path.join(where, n, "CMakeCache.txt"))]
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(source, folder, symlinks=True, ignore=left_out)
    return folder
