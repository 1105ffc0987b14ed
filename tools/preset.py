#!/usr/bin/python3
"""Prints one field of a CMake preset, with what it inherits, as words for a
Makefile: a list's items, an object's NAME=value pairs, a text as it is.

    tools/preset.py CMakePresets.json buildPresets bench targets
    tools/preset.py CMakePresets.json testPresets unit-sanitized environment
    tools/preset.py CMakePresets.json testPresets unit filter.include.label

`cmake --build --preset` and `ctest --preset` only work in the folder the
configure preset names; the Makefile builds and tests any other folder by
name, with what the preset says read from here."""
import json
import sys


def field(presets, name, path):
    """The field at the dotted `path` of preset `name`: its own, or else the
    first of the presets it inherits that has it."""
    preset = next(p for p in presets if p["name"] == name)
    value = preset
    for key in path.split("."):
        value = value.get(key) if isinstance(value, dict) else None
    if value is not None:
        return value
    parents = preset.get("inherits", [])
    for parent in [parents] if isinstance(parents, str) else parents:
        value = field(presets, parent, path)
        if value is not None:
            return value
    return None


def main():
    file, kind, name, path = sys.argv[1:]
    with open(file, encoding="utf-8") as f:
        value = field(json.load(f)[kind], name, path)
    if isinstance(value, dict):
        value = [f"{key}={text}" for key, text in value.items()]
    print(*(value if isinstance(value, list) else [] if value is None else [value]))


if __name__ == "__main__":
    main()
