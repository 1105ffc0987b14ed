"""Which way the program draws on this machine, as the program decides it."""
import functools
import subprocess


@functools.lru_cache(maxsize=None)
def _path(probe):
    return subprocess.run([probe], capture_output=True, text=True, check=True,
                          timeout=10).stdout.strip()


def draws_in_software(tools):
    """Whether the program takes its lean path here (no GPU to draw with, or
    software GL forced): asked of the program's own rule, through the
    `drawing_path` helper that `tools` (the build's configuration) names."""
    return _path(tools["drawing_path"]) == "lean"
