"""Quillon as Debian packages it: the package as `make package` builds it
(dpkg-buildpackage on debian/), what it puts where, what Debian's own checker
makes of it, its desktop entry, metainfo and icons, its manual page and the
README that page is made from. None of it needs a display, so it runs once
(make package-tests); the installed program's window is tests/e2e's
(test_installed.py)."""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

import pytest

from build_settings import CONFIG
from debian_package import APP_ID, DESKTOP, desktop_entry, run
from shell_texts import shell_texts

METAINFO = f"usr/share/metainfo/{APP_ID}.metainfo.xml"
ICON_SIZES = {32: "32x32.png", 128: "128x128.png", 256: "128x128@2x.png"}  # size -> source in app/icons
ICONS_DIR = os.path.join(CONFIG["source_dir"], "app", "icons")
MANPAGE = "usr/share/man/man1/zelt.1.gz"
DOC_DIR = "usr/share/doc/quillon"
DOCS = [f"{DOC_DIR}/copyright", f"{DOC_DIR}/changelog.gz"]
README = os.path.join(CONFIG["source_dir"], "README.md")
DEBIAN_CONTROL = os.path.join(CONFIG["source_dir"], "debian", "control")
INSTALL_DEPS = os.path.join(CONFIG["source_dir"], "tools", "install-deps.sh")
MAKE_MANPAGE = os.path.join(CONFIG["source_dir"], "packaging", "make_manpage.py")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    return struct.unpack(">II", head[16:24])


# ---- the package ----

def package_files(package):
    return sorted(os.path.relpath(os.path.join(d, f), package.root)
                  for d, _, names in os.walk(package.root) for f in names)


def test_package_holds_exactly_the_program_its_desktop_files_and_documents(package):
    icons = [f"usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES]
    assert package_files(package) == sorted(["usr/bin/zelt", DESKTOP, METAINFO, *icons,
                                             MANPAGE, *DOCS])
    assert os.access(package.path("usr/bin/zelt"), os.X_OK)
    arch = run("dpkg", "--print-architecture").stdout.strip()
    assert package.fields["Package"] == "quillon"
    assert package.fields["Version"] == "0.1.0"
    assert package.fields["Architecture"] == arch
    assert os.path.basename(package.deb) == f"quillon_0.1.0_{arch}.deb"


def package_of(path):
    """The package that ships `path`; with /lib merged into /usr/lib, dpkg
    knows a library under whichever of the two its package uses."""
    other = path[4:] if path.startswith("/usr/lib/") else "/usr" + path
    for candidate in (path, other):
        found = run("dpkg", "-S", candidate)
        if found.returncode == 0:
            return found.stdout.split(":")[0]
    return None


def depends(package):
    return {re.sub(r"\s*\(.*\)", "", d).strip() for d in package.fields["Depends"].split(",")}


def section(name):
    return run("dpkg-query", "-W", "-f", "${Section}", name).stdout.strip()


def test_dependencies_are_the_packages_of_the_linked_libraries_and_a_font(package):
    """Each shared library the program names (DT_NEEDED) is owned by a
    package that Depends lists; beyond those, Depends lists one font
    package and nothing else."""
    dynamic = run("objdump", "-p", package.path("usr/bin/zelt")).stdout
    needed = re.findall(r"^\s*NEEDED\s+(\S+)$", dynamic, re.M)
    assert "libgtk-4.so.1" in needed and "libwebkitgtk-6.0.so.4" in needed
    located = run("ldconfig", "-p").stdout
    owners = set()
    for soname in needed:
        path = re.search(rf"^\s*{re.escape(soname)} \(.*\) => (\S+)$", located, re.M)
        assert path, soname
        owner = package_of(path.group(1))
        assert owner in depends(package), f"{soname} from {owner!r} missing in {depends(package)}"
        owners.add(owner)
    others = depends(package) - owners
    assert [section(name) for name in others] == ["fonts"], others


def face_charsets(path):
    """The characters of each face in a font file, as fontconfig reads them."""
    out = run("fc-query", "--format", "%{charset}\n", path).stdout
    faces = []
    for line in out.splitlines():
        chars = set()
        for part in line.split():
            first, _, last = part.partition("-")
            chars.update(range(int(first, 16), int(last or first, 16) + 1))
        faces.append(chars)
    return faces


def install_deps_packages():
    with open(INSTALL_DEPS) as f:
        return set(re.search(r'^PKGS="([^"]*)"', f.read(), re.M).group(1).split())


def build_depends():
    """The package names debian/control's Build-Depends gives, alternatives
    included."""
    from debian.deb822 import Deb822, PkgRelation  # python3-debian, from tools/install-deps.sh
    with open(DEBIAN_CONTROL, encoding="utf-8") as f:
        source = next(Deb822.iter_paragraphs(f))
    # The list's last comma leaves an empty relation, which is no name.
    relations = PkgRelation.parse_relations(source["Build-Depends"].strip().rstrip(","))
    return {alternative["name"] for relation in relations for alternative in relation}


def test_install_deps_names_no_build_dependency_again():
    """Build-Depends is the one list of what the build needs: install-deps.sh
    installs it from debian/control and names only what `make run`, the tests
    and the benchmarks need beyond it."""
    assert {"libgtk-4-dev", "libwebkitgtk-6.0-dev"} <= build_depends()  # the list was read
    assert sorted(install_deps_packages() & build_depends()) == []


def test_the_font_it_depends_on_has_every_chinese_character_of_the_shell(package):
    """The font package Depends names has a face with a glyph for every
    character of the shell's Chinese texts, and `make run` and the tests
    install the same package (what test_fonts.py sees is what users get)."""
    fonts = [name for name in depends(package) if section(name) == "fonts"]
    assert len(fonts) == 1, package.fields["Depends"]
    font = fonts[0]
    assert font in install_deps_packages()
    files = [f for f in run("dpkg", "-L", font).stdout.split() if f.endswith((".ttf", ".otf", ".ttc"))]
    faces = [face for path in files for face in face_charsets(path)]
    assert faces, f"{font} has no font files"
    wanted = {ord(ch) for text in shell_texts() for ch in text if not ch.isspace()}
    assert len(wanted) > 50  # the texts were found
    missing = min((wanted - face for face in faces), key=len)
    assert sorted(chr(c) for c in missing) == []


# ---- desktop entry, metainfo, icons ----

def test_desktop_entry_and_metainfo_validate(package):
    checked = run("desktop-file-validate", package.path(DESKTOP))
    assert (checked.returncode, checked.stdout + checked.stderr) == (0, "")
    tree = run("appstreamcli", "validate-tree", "--no-net", "--pedantic", package.root)
    assert tree.returncode == 0, tree.stdout + tree.stderr


def test_desktop_entry_names_the_program(package):
    entry = desktop_entry(package)
    expected = {"Type": "Application", "Name": "Quillon", "Exec": "zelt", "Icon": APP_ID,
                "StartupWMClass": "zelt", "Terminal": "false"}
    assert {key: entry.get(key) for key in expected} == expected
    assert {"Network", "WebBrowser"} <= set(entry["Categories"].split(";"))
    # Exec is found on PATH as the package installs it.
    assert os.path.exists(package.path(os.path.join("usr/bin", entry["Exec"])))


def test_metainfo_describes_this_release(package):
    component = ET.parse(package.path(METAINFO)).getroot()
    text = {tag: (component.findtext(tag) or "").strip() for tag in ("id", "name", "summary")}
    assert text == {"id": APP_ID, "name": "Quillon",
                    "summary": "Desktop client for the Quillon service"}
    assert component.find("description/p") is not None
    launchable = component.find("launchable")
    assert (launchable.get("type"), launchable.text) == ("desktop-id", os.path.basename(DESKTOP))
    assert [r.get("version") for r in component.iter("release")] == [package.fields["Version"]]
    assert component.findtext("provides/binary") == "zelt"


@pytest.mark.parametrize("size", sorted(ICON_SIZES))
def test_theme_icons_are_the_drawings_of_app_icons(package, size):
    entry = desktop_entry(package)
    installed = package.path(f"usr/share/icons/hicolor/{size}x{size}/apps/{entry['Icon']}.png")
    assert png_size(installed) == (size, size)
    with open(installed, "rb") as a, open(os.path.join(ICONS_DIR, ICON_SIZES[size]), "rb") as b:
        assert a.read() == b.read()


def test_icon_files_are_what_the_drawing_script_makes(tmp_path):
    """Every file in app/icons, the compiled-in window icon among them, is
    the script's output: an icon edited by hand or left stale shows here."""
    made = run("python3", os.path.join(ICONS_DIR, "make_icons.py"), str(tmp_path))
    assert made.returncode == 0, made.stderr
    names = sorted(os.listdir(tmp_path))
    assert names == sorted(["window-icon.rgba", "32x32.png", "128x128.png", "128x128@2x.png",
                            "icon.ico", "icon.icns"])
    for name in names:
        with open(tmp_path / name, "rb") as a, open(os.path.join(ICONS_DIR, name), "rb") as b:
            assert a.read() == b.read(), name


# ---- Debian's checker ----

# Informational tags lintian may still give, and why each stays. Errors and
# warnings have no such list: any of them fails.
LINTIAN_INFORMATIONAL = {
    "out-of-date-standards-version":
        "Standards-Version is 4.6.2, the newest Debian 12's lintian knows (it warns about a newer "
        "one); Debian 13's lintian, which knows 4.7, says so",
}


def lintian_tags(path):
    """(level, tag) of each hint lintian gives the package (a .deb) or the
    whole build (a .changes: the source package and both .debs),
    informational ones included."""
    checked = run("lintian", "--display-info", "--no-tag-display-limit", path, timeout=300)
    tags = re.findall(r"^([EWIPXO]): [^:\s]+(?: [a-z]+)?: (\S+)", checked.stdout, re.M)
    return checked, tags


def without_copyright(package, tmp_path):
    """The same package with its copyright file taken out: what a packager
    would have made before the file existed."""
    tree = tmp_path / "tree"
    assert run("dpkg-deb", "-R", package.deb, str(tree)).returncode == 0
    os.remove(tree / DOC_DIR / "copyright")
    deb = str(tmp_path / os.path.basename(package.deb))
    built = run("dpkg-deb", "--root-owner-group", "-b", str(tree), deb)
    assert built.returncode == 0, built.stderr
    return deb


def test_lintian_finds_no_error_or_warning(package, tmp_path):
    """Debian's own checker, run on the build's .changes as a packager would
    (the source package, the .deb and its debug symbols): no error and no
    warning, and only the informational tags listed above. The same run on
    the package without its copyright file names that error, so a silent
    checker cannot pass for a clean package."""
    checked, tags = lintian_tags(package.changes)
    assert checked.returncode == 0, checked.stdout + checked.stderr
    assert [f"{level}: {tag}" for level, tag in tags if level in "EW"] == [], checked.stdout
    informational = {tag for level, tag in tags if level == "I"}
    assert informational <= set(LINTIAN_INFORMATIONAL), checked.stdout

    broken, broken_tags = lintian_tags(without_copyright(package, tmp_path))
    assert ("E", "no-copyright-file") in broken_tags, broken.stdout + broken.stderr


def test_copyright_file_is_machine_readable_and_names_real_files(package):
    """The copyright file parses as Debian's machine-readable format, every
    licence a Files paragraph names has its text, and every file it names
    apart from `*` is in the source tree (a removed or renamed picture would
    leave its paragraph behind)."""
    from debian.copyright import Copyright  # python3-debian, from tools/install-deps.sh
    with open(package.path(f"{DOC_DIR}/copyright"), encoding="utf-8") as f:
        parsed = Copyright(f, strict=True)
    texts = {p.license.synopsis for p in parsed.all_license_paragraphs() if p.license.text}
    paragraphs = list(parsed.all_files_paragraphs())
    # Everything not named otherwise is the project's own, and no licence is
    # claimed for it.
    assert paragraphs[0].files == ("*",)
    own = paragraphs[0].license
    own_text = own.text or next((p.license.text for p in parsed.all_license_paragraphs()
                                if p.license.synopsis == own.synopsis), "")
    assert "All rights reserved" in own_text
    for paragraph in paragraphs:
        assert paragraph.copyright.strip(), paragraph.files
        licence = paragraph.license
        assert licence.text or licence.synopsis in texts, licence.synopsis
        for pattern in paragraph.files:
            if pattern != "*":
                assert os.path.exists(os.path.join(CONFIG["source_dir"], pattern)), pattern


# ---- the manual page and the README it is made from ----

TYPOGRAPHIC = str.maketrans({"\u2010": "-", "\u2212": "-", "\u2019": "'", "\u2018": "`"})


def man_text(path):
    """The page as `man` shows it, in lines wide enough that nothing is
    hyphenated, with its words separated by single spaces."""
    env = dict(os.environ, MANWIDTH="1000", LANG="C.UTF-8")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)
    shown = run("man", "-l", str(path), env=env)
    assert shown.returncode == 0, shown.stderr
    return " ".join(shown.stdout.translate(TYPOGRAPHIC).split())


def readme_blocks(text):
    """{name: Markdown} of the README's blocks marked for the manual page."""
    found = re.findall(r"^<!-- zelt\.1 ([a-z-]+) -->\n(.*?)^<!-- /zelt\.1 -->$", text, re.M | re.S)
    return dict(found)


def table_cells(row):
    """The cells of a Markdown table row; a | inside a code span is text."""
    cells, cell, in_code = [], "", False
    for ch in row.strip()[1:-1]:
        in_code ^= ch == "`"
        if ch == "|" and not in_code:
            cells.append(cell)
            cell = ""
        else:
            cell += ch
    return cells + [cell]


def markdown_words(block):
    """What a reader sees of a block, as words: code spans as their text,
    table rows as their cells (a table's header row and rule are the
    README's own: the page has a heading of its own), list items with a
    bullet for their marker."""
    lines = [line.strip() for line in block.splitlines()]
    rules = {i for i, line in enumerate(lines) if re.fullmatch(r"\|[-:| ]+\|", line)}
    words = []
    for i, line in enumerate(lines):
        if i in rules or i + 1 in rules:
            continue
        if line.startswith("|"):
            words += table_cells(line)
        else:
            words.append(re.sub(r"^- ", "\u2022 ", line))
    text = " ".join(words)
    # A span opened by two backticks is closed by two, and may hold one.
    text = re.sub(r"(`+)(.+?)\1(?!`)", lambda m: m.group(2), text)
    return " ".join(text.split())


def test_manual_page_says_what_the_readme_blocks_say(package):
    """Every README block marked for the manual page is in the installed
    page word for word, as `man` shows it: nothing dropped, swallowed as a
    roff request or left as markup."""
    with open(README, encoding="utf-8") as f:
        blocks = readme_blocks(f.read())
    assert {"description", "options", "one-instance", "files", "exit-status", "stop-texts",
            "environment"} <= set(blocks)
    page = man_text(package.path(MANPAGE))
    for name, block in blocks.items():
        assert markdown_words(block) in page, name


def test_manual_page_is_clean_for_man(package):
    """man, run as lintian runs it but with every one of groff's warnings
    on, has nothing to say about the page; the NAME line is one that whatis
    and apropos can read."""
    checked = run("man", "--warnings=all", "-E", "UTF-8", "-l", "-Tutf8", "-Z",
                  package.path(MANPAGE), env=dict(os.environ, LANG="C.UTF-8"))
    assert (checked.returncode, checked.stderr) == (0, "")
    whatis = run("lexgrog", package.path(MANPAGE))
    assert whatis.returncode == 0 and '"zelt - ' in whatis.stdout, whatis.stdout + whatis.stderr


def readme_install_paths():
    """The paths of the README's Package-and-install table, braces expanded."""
    with open(README, encoding="utf-8") as f:
        section = f.read().split("## Package and install", 1)[1].split("\n## ", 1)[0]
    paths = []
    for pattern in re.findall(r"^\| `([^`]+)` \|", section, re.M):
        parts = re.split(r"\{([^}]*)\}", pattern)
        expanded = [""]
        for i, part in enumerate(parts):
            choices = part.split(",") if i % 2 else [part]
            expanded = [head + choice for head in expanded for choice in choices]
        paths += expanded
    return paths


def test_readme_install_table_is_what_the_package_installs(package):
    assert sorted(f"usr/{path}" for path in readme_install_paths()) == package_files(package)


def program_sources():
    """The text of each C++ file of the program (not of its tests). The stop
    texts and the variables are written where the program stops or reads
    them, all over the shell, so the sources are what the manual is held to."""
    for top in ("app/src", "husk"):
        for folder, _, names in os.walk(os.path.join(CONFIG["source_dir"], top)):
            for name in sorted(names):
                if name.endswith((".cpp", ".hpp")):
                    with open(os.path.join(folder, name), encoding="utf-8") as f:
                        yield f.read()


ESCAPES = {"n": "\n", "t": "\t", '"': '"', "'": "'", "\\": "\\"}


def string_literals(source):
    """The strings of one C++ source, read past comments and character
    literals (whose quotes would otherwise pair with a string's)."""
    found, i = [], 0
    while i < len(source):
        if source.startswith("//", i):
            end = source.find("\n", i)
            i = len(source) if end < 0 else end
        elif source.startswith("/*", i):
            i = source.index("*/", i) + 2
        elif source[i] == "'" and not source[i - 1].isalnum():
            i = source.index("'", i + 1 + (source[i + 1] == "\\")) + 1
        elif source[i] == '"':
            text, i = "", i + 1
            while source[i] != '"':
                if source[i] == "\\":
                    text += ESCAPES.get(source[i + 1], source[i:i + 2])
                    i += 2
                else:
                    text += source[i]
                    i += 1
            found.append(text)
            i += 1
        else:
            i += 1
    return found


def made_of(text, pieces):
    """Whether `text` is a run of whole pieces, one after another."""
    reachable = {0}
    for start in range(len(text)):
        if start in reachable:
            reachable |= {start + len(p) for p in pieces if text.startswith(p, start)}
    return len(text) in reachable


def test_stop_texts_in_the_manual_are_the_programs():
    """Each line the manual page gives for status 101 is the program's: its
    fixed parts are made of whole string literals of the sources, one after
    another, and each <placeholder> stands where the program puts a value.
    A reworded stop text leaves the page wrong here."""
    with open(README, encoding="utf-8") as f:
        block = readme_blocks(f.read())["stop-texts"]
    documented = []
    for row in re.findall(r"^\| (`.*?`) \|", block, re.M):
        documented.append(re.match(r"``\s?(.*?)\s?``$|`([^`]*)`$", row).group(1, 2))
    texts = [a or b for a, b in documented] + re.findall(r"`(thread '[^`]*)`", block)
    assert len(texts) > 5  # the table was read
    literals = {text for source in program_sources() for text in string_literals(source)} - {""}
    for text in texts:
        for fixed in re.split(r"<[a-z]+>", text):
            assert fixed == "" or made_of(fixed, literals), text


def test_every_variable_the_program_reads_is_in_the_manual():
    """The environment variables the program itself reads or sets are each
    in the manual page's ENVIRONMENT list."""
    with open(README, encoding="utf-8") as f:
        block = readme_blocks(f.read())["environment"]
    listed = set()
    for cell in re.findall(r"^\| (.*?) \|", block, re.M):
        listed |= set(re.findall(r"`([A-Z_]+)`", cell))
    read = set()
    for source in program_sources():
        read |= set(re.findall(r'(?:getenv|env_value|setenv|EnvSetting\{)\(?"([A-Z_]+)"', source))
    assert {"LIBGL_ALWAYS_SOFTWARE", "DISPLAY", "GDK_DISABLE"} <= read  # the sources were read
    assert sorted(read - listed) == []


# The manual page maker, on small READMEs: what each kind of Markdown
# becomes on the page as `man` shows it, and what it refuses.
MAKER_FRAME = """.TH T 1 "@DATE@" "T @VERSION@"
.SH NAME
t \\- test page
.SH DESCRIPTION
@body@
"""


def make_page(tmp_path, block, frame=MAKER_FRAME, name="body"):
    readme = tmp_path / "README.md"
    readme.write_text(f"# T\n<!-- zelt.1 {name} -->\n{block}\n<!-- /zelt.1 -->\n",
                      encoding="utf-8")
    (tmp_path / "t.1.in").write_text(frame, encoding="utf-8")
    out = tmp_path / "t.1"
    made = run(sys.executable, MAKE_MANPAGE, str(readme), str(tmp_path / "t.1.in"), str(out),
               "--value", "DATE=2026-01-02", "--value", "VERSION=9")
    return made, out


@pytest.mark.parametrize("block, shown", [
    ("A plain paragraph\nover two lines.", "A plain paragraph over two lines."),
    (".profile starts this line", ".profile starts this line"),
    ("'quoted' starts this line", "'quoted' starts this line"),
    ("`.hidden` and `'q'` start code", ".hidden and 'q' start code"),
    ("a back\\slash and `C:\\dir\\n`", "a back\\slash and C:\\dir\\n"),
    ("``the `Context` text`` keeps its backticks", "the `Context` text keeps its backticks"),
    ("`--flag`, `~/.cache`, `a^b` stay as typed", "--flag, ~/.cache, a^b stay as typed"),
    ("`cannot create <folder>: <reason>`", "cannot create <folder>: <reason>"),
    ("1280\u00d7800 \u2026 caf\u00e9", "1280\u00d7800 \u2026 caf\u00e9"),
    ("| Key | Why |\n|---|---|\n| `a-b` | one |\n| `c|d` | two |", "a-b one c|d two"),
    ("- one\n  more\n- two", "\u2022 one more \u2022 two"),
    ("an escaped \\*star\\* and \\`tick\\`", "an escaped *star* and `tick`"),
    ("| Key | Why |\n|---|---|\n| a\\|b | ``x | y`` |", "a|b x | y"),
    ("First.\n\nSecond.", "First. Second."),
])
def test_manpage_maker_shows_markdown_as_written(tmp_path, block, shown):
    made, out = make_page(tmp_path, block)
    assert made.returncode == 0, made.stderr
    page = man_text(out)
    assert page.split("DESCRIPTION ", 1)[1].rsplit(" T 9 2026-01-02", 1)[0] == shown


@pytest.mark.parametrize("block, refusal", [
    ("### A heading", "3: '###'"),
    ("ok\n\nsee [there](https://example.org)", "5: a link"),
    ("an *emphasis*", "3: emphasis"),
    ("| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 |", "5: a table row of 3 columns"),
    ("| a | b |\n| 1 | 2 |", "3: a table without its separator row"),
    ("```\ncode\n```", "3: '```'"),
    ("    indented code", "3: an indented code block"),
    ("1. first", "3: '1.'"),
    ("an `open code span", "3: a code span that is not closed"),
    ("text\n- item", "4: a list, table or heading needs a blank line"),
    ("a <b>tag</b>", "3: HTML"),
])
def test_manpage_maker_refuses_what_a_page_cannot_show(tmp_path, block, refusal):
    made, out = make_page(tmp_path, block)
    assert made.returncode != 0 and not out.exists()
    # Named as compilers name a place: the file, then the line.
    assert f"README.md:{refusal}" in made.stderr, made.stderr


@pytest.mark.parametrize("frame, name, refusal", [
    (MAKER_FRAME.replace("@body@\n", ""), "body", "README blocks the frame does not place: body"),
    (MAKER_FRAME, "other", "frame line 5: nothing for @body@"),
    (MAKER_FRAME.replace("@VERSION@", "@RELEASE@"), "body", "nothing for @RELEASE@"),
    (MAKER_FRAME + "@body@\n", "body", "block body used twice"),
])
def test_manpage_maker_refuses_a_frame_that_does_not_match(tmp_path, frame, name, refusal):
    made, out = make_page(tmp_path, "Text.", frame, name)
    assert made.returncode != 0 and not out.exists()
    assert refusal in made.stderr, made.stderr
