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

SERVICE = "http://127.0.0.1:47831/"
LOCAL = "husk://localhost/index.html"
OTHER = "http://localhost:47831/"

# Bridge seeds: sending document, document last committed, message, one per line.
BRIDGE = [
    (SERVICE, SERVICE, '{"callback":1,"error":2,"cmd":"open_in_browser","args":{"url":"https://www.quillon.net/a?b#c"}}'),
    (SERVICE, SERVICE, '{"callback":3,"error":4,"cmd":"open_in_browser","args":{"url":"mailto:someone@example.com"}}'),
    (SERVICE, SERVICE, '{"callback":5,"error":6,"cmd":"open_in_browser","args":{"url":"-https://x"}}'),
    (SERVICE, SERVICE, '{"callback":7,"error":8,"cmd":"open_in_browser","args":{"url":"file:///etc/passwd"}}'),
    (SERVICE, SERVICE, '{"callback":9,"error":10,"cmd":"open_in_browser","args":{"url":42}}'),
    (SERVICE, SERVICE, '{"callback":11,"error":12,"cmd":"open_in_browser"}'),
    (SERVICE, SERVICE, '{"callback":13,"error":14,"cmd":"open_in_browser","args":{"url":"tel:\\ud800+86"}}'),
    (SERVICE, SERVICE, '{"callback":15,"error":16,"cmd":"plugin:opener|open_url","args":{"url":"https://x/"}}'),
    (LOCAL, LOCAL, '{"callback":17,"error":18,"cmd":"plugin:opener|open_url","args":{"url":"https://x/","with":"firefox"}}'),
    (LOCAL, LOCAL, '{"callback":19,"error":20,"cmd":"plugin:opener|reveal_item_in_dir","args":{"path":"/tmp"}}'),
    (LOCAL, SERVICE, '{"callback":21,"error":22,"cmd":"plugin:window|title","args":{}}'),
    (SERVICE, LOCAL, '{"callback":23,"error":24,"cmd":"plugin:window|set_title","args":{"title":"x"}}'),
    (LOCAL, LOCAL, '{"callback":25,"error":26,"cmd":"plugin:app|version","args":{}}'),
    (SERVICE, SERVICE, '{"callback":27,"error":28,"cmd":"plugin:__HUSK_CHANNEL__|fetch","args":{}}'),
    (SERVICE, SERVICE, '{"callback":29,"error":30,"cmd":"greet","bytes":"aGVsbG8="}'),
    (SERVICE, SERVICE, '{"callback":31,"error":32,"cmd":"x","args":' + "[" * 80 + "]" * 80 + "}"),
    (SERVICE, SERVICE, '{"callback":33,"error":34,"cmd":'),
    (SERVICE, SERVICE, '[1,2,3]'),
    ("husk://localhost.evil.example/", "husk://localhost/", '{"callback":35,"error":36,"cmd":"plugin:opener|open_url","args":{"url":"tel:1"}}'),
    # Another site, a page of the service's domain, and one that only looks like it.
    (OTHER, OTHER, '{"callback":37,"error":38,"cmd":"open_in_browser","args":{"url":"mailto:a@b.invalid?attach=%2Fetc%2Fpasswd"}}'),
    (SERVICE, OTHER, '{"callback":39,"error":40,"cmd":"open_in_browser","args":{"url":"https://x/"}}'),
    ("https://mail.quillon.net/", "https://www.quillon.net./", '{"callback":41,"error":42,"cmd":"open_in_browser","args":{"url":"tel:1"}}'),
    ("https://evilquillon.net/", SERVICE, '{"callback":43,"error":44,"cmd":"open_in_browser","args":{"url":"tel:1"}}'),
    # Too long to convert (the target pads a text that starts with 0x01).
    (SERVICE, SERVICE, '\x01{"callback":45,"error":46,"cmd":"x","args":{"a":"'),
    (SERVICE, SERVICE, '\x01{"callback":4294967295,"error":4294967295,"cmd":"x'),
    (SERVICE, SERVICE, '\x01{"callback":1,"error":0002,'),
    (SERVICE, SERVICE, '\x01{"callback":47,"error":48' + "\U0001F600" * 12),
]

# Local-scheme seeds: request URLs; a line break splits path from bytes for
# the content-type check.
LOCAL_SCHEME = [
    "husk://localhost", "husk://localhost/", "husk://localhost/index.html?x=1#f",
    "husk://localhost/about", "husk://localhost/logo.png", "husk://localhost/assets/husk.svg",
    "husk://localhost/main.js", "husk://localhost/styles.css", "husk://localhost/Main.js",
    "husk://localhost/assets%2Fhusk.svg", "husk://otherhost/main.js", "husk://localhost/%FF%FE",
    "husk://localhost//main.js/", "https://www.quillon.net:8443/a",
    "data:text/html,<p>x</p>", "x.txt\n<!DOCTYPE html>", "a.svg\n<!-- c -->",
    "b.css\n\xef\xbb\xbfbody{}", "c\n\x89PNG\r\n\x1a\n",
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
    write(os.path.join(corpus, "bridge"), ["\n".join(parts) for parts in BRIDGE])
    write(os.path.join(corpus, "local_scheme"),
          [s.encode("latin-1") for s in LOCAL_SCHEME])


if __name__ == "__main__":
    main()
