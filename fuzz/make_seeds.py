#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/ (run once after changing the
lists; the files are kept in the repository). Glob seeds use the layout the
glob target reads: the pattern with backslashes doubled, a backslash and one
more byte as the end mark, then the text."""
import hashlib
import os

HERE = os.path.dirname(os.path.abspath(__file__))

GLOB = [
    ("https://*", "https://www.quillon.net/a?b#c"),
    ("http://*", "http://127.0.0.1:47881/"),
    ("mailto:*", "mailto:someone@example.com"),
    ("tel:*", "tel:+86-10-1234"),
    ("https://*", "-https://x"),
    ("main", "main"),
    ("a?c", "abc"),
    ("[a-c]x", "bx"),
    ("[!a]", "b"),
    ("[]-]", "]"),
    ("*", ""),
    ("\\*", "*"),
    ("*.quillon.net", "www.quillon.net"),
    ("husk://localhost/*", "husk://localhost/index.html"),
    ("https://*", "https://\u4f8b\u5b50.\u6d4b\u8bd5/"),
]

SEMVER = [
    "0.1.0", "1.2.3-alpha.1+build.5", "1.0.0-0.3.7", "1.0.0-x-y-z.--",
    "1.0.0+21AF26D3----117B344092BD", "18446744073709551615.0.0", "01.2.3", "1.2",
    "1.2.3.4", "1.0.0-01", "1.0.0-", "1.0.0+", "1.0.0-a..b", "v1.0.0",
]

URL = [
    "https://www.quillon.net/", "HTTPS://WWW.Quillon.NET", "http://127.0.0.1:47881/a/b?x=1#f",
    "https://user:pw@host:443/p", "http://[::1]:8080/", "husk://localhost/index.html",
    "mailto:someone@example.com", "tel:+86-10-1234", "data:text/html,<p>hi</p>",
    "file:///etc/passwd", "  https://x/ ", "http://:80/", "http://h:99999/", "http://[::1",
    "javascript:alert(1)", "-https://x", "https://x/%E4%BE%8B%ZZ%", "https://x/\xff\xfe",
    "a:////x", "x://h:", "http://a@b@c/",
]


def write(folder, items):
    os.makedirs(folder, exist_ok=True)
    for item in items:
        data = item if isinstance(item, bytes) else item.encode("utf-8", "surrogateescape")
        name = hashlib.sha1(data).hexdigest()
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def glob_seed(pattern, text):
    return pattern.replace("\\", "\\\\").encode() + b"\\\n" + text.encode()


def main():
    corpus = os.path.join(HERE, "corpus")
    write(os.path.join(corpus, "glob"), [glob_seed(p, t) for p, t in GLOB])
    write(os.path.join(corpus, "semver"), SEMVER)
    write(os.path.join(corpus, "url"), [u.encode("latin-1") if "\xff" in u else u for u in URL])


if __name__ == "__main__":
    main()
