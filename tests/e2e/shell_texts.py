"""The shell's own Chinese texts, read from the sources that hold them:
what the fonts must draw (test_fonts.py) and the package's font must cover
(tests/package/test_packaging.py)."""
import os
import re

from harness import CONFIG

SOURCE = CONFIG["source_dir"]
# The program's words for the shell's prompt and error pages.
SHELL_TEXTS = ("app", "src", "lib", "shell_texts.cpp")
# The camera and microphone prompt's window title.
PROMPT_TITLE = "权限请求"


def source(*parts):
    with open(os.path.join(SOURCE, *parts), encoding="utf-8") as f:
        return f.read()


def chinese(text):
    return any(ord(ch) > 0x2000 for ch in text)


def error_page_texts():
    """Title, message and button of each kind of error page, as the shell
    fills them into husk/pages/error.html."""
    code = source(*SHELL_TEXTS)
    found = re.findall(r'texts\.(offline|crashed) = \{"([^"]*)", "([^"]*)", "([^"]*)"\};', code)
    assert [kind for kind, *_ in found] == ["offline", "crashed"], \
        f"expected the offline and the crashed page's texts: {found}"
    return [tuple(texts) for _, *texts in found]


def integration_texts():
    """The texts the integration script shows in its dialogs: its string
    literals made of \\u escapes alone (the log line it writes has ASCII too)."""
    code = source("app", "src", "lib", "integration.js")
    found = re.findall(r"'((?:\\u[0-9a-fA-F]{4})+)'", code)
    return {literal.encode("ascii").decode("unicode_escape") for literal in found}


def permission_texts():
    """Every Chinese string literal of the prompt's source, the phrases for
    a camera among them (this machine has none to ask about)."""
    code = source(*SHELL_TEXTS)
    return {text for text in re.findall(r'"((?:[^"\\]|\\.)*)"', code) if chinese(text)}


def shell_texts():
    """Every Chinese text of the shell: the error pages', the integration
    script's dialogs' and the prompt's."""
    texts = {text for kind in error_page_texts() for text in kind}
    return {text for text in texts | integration_texts() | permission_texts() if chinese(text)}
