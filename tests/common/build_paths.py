"""What a shipped file names of the machine that built it: one of the
build's folders, as POSIX or as Windows writes it, or a temporary folder
that the scripts make in a cache (mktemp build.XXXXXX)."""
import re

TEMPORARY = re.compile(rb"[/\\]build\.[A-Za-z0-9]{6}\b")


def named(data, folders):
    """The folders among FOLDERS, then the temporary folder, that DATA names."""
    found = [f for f in folders if f.encode() in data or f.replace("/", "\\").encode() in data]
    hit = TEMPORARY.search(data)
    return found + ([hit.group().decode()] if hit else [])
