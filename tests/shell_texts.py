"""The shell's own Chinese texts, read from the files the program is built
with: what the fonts must draw (test_fonts.py) and the package's font must
cover (tests/package/test_packaging.py)."""
import json
import os
import re

from build_settings import CONFIG

SOURCE = CONFIG["source_dir"]


def source(*parts):
    with open(os.path.join(SOURCE, *parts), encoding="utf-8") as f:
        return f.read()


# The program's words for the shell's prompt and error pages, which the build
# writes into the program as they are here.
PROGRAM_TEXTS = json.loads(source("app", "src", "lib", "shell_texts.json"))
# The camera and microphone prompt's window title.
PROMPT_TITLE = PROGRAM_TEXTS["prompt_title"]


def chinese(text):
    return any(ord(ch) > 0x2000 for ch in text)


def error_page_texts():
    """Title, message and button of each kind of error page, as the shell
    fills them into husk/pages/error.html."""
    kinds = ("offline", "crashed")
    assert all(kind in PROGRAM_TEXTS for kind in kinds), \
        f"expected the offline and the crashed page's texts: {PROGRAM_TEXTS}"
    return [tuple(PROGRAM_TEXTS[kind][part] for part in ("title", "message", "button"))
            for kind in kinds]


def integration_texts():
    """The texts the integration script shows in its dialogs: its string
    literals made of \\u escapes alone (the log line it writes has ASCII too).
    They are read from the script itself: the program embeds the script as it
    is, with only the parent domain put in, so its words are where the code
    that shows them is."""
    code = source("app", "src", "lib", "integration.js")
    found = re.findall(r"'((?:\\u[0-9a-fA-F]{4})+)'", code)
    return {literal.encode("ascii").decode("unicode_escape") for literal in found}


def permission_texts():
    """Every Chinese text of the program's words for the shell, the phrases
    for a camera among them (this machine has none to ask about)."""
    texts = []
    for entry in PROGRAM_TEXTS.values():
        texts += entry.values() if isinstance(entry, dict) else [entry]
    return {text for text in texts if chinese(text)}


def shell_texts():
    """Every Chinese text of the shell: the error pages', the integration
    script's dialogs' and the prompt's."""
    texts = {text for kind in error_page_texts() for text in kind}
    return {text for text in texts | integration_texts() | permission_texts() if chinese(text)}
