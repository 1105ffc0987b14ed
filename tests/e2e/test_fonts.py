"""The shell's own Chinese texts get real glyphs. Debian installs no Chinese
font by default; without one (the package depends on fonts-noto-cjk) every
character of the error page, the integration script's dialogs and the
camera and microphone prompt is drawn as the same empty box.

Web pages: the engine draws each character of an element's text with the
element's computed font on a canvas (site/fonts/glyphs.js); a character
drawn like an unassigned code point, or like another character, has no
glyph. The prompt: its texts, read from the accessibility tree, are laid out
by Pango with the font GTK gives the prompt's labels; Pango counts the
characters it found no glyph for."""
import html

import gi
import pytest

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

from pages import report_of, start  # noqa: E402
from shell_texts import (PROMPT_TITLE, error_page_texts, integration_texts,  # noqa: E402
                         permission_texts, source)

UNASSIGNED = "\u0378"  # no font has a glyph for it


def glyph_report(site, what):
    return report_of(site, "glyphs", timeout=30, what=what)


def assert_real_glyphs(element):
    """What glyphs.js found in one element: every character drawn with ink,
    none like the engine's box for a missing glyph, no two alike."""
    assert element["missingAlike"], f"the reference for a missing glyph is not one box: {element}"
    faults = {k: element[k] for k in ("boxes", "blank", "alike")}
    assert faults == {"boxes": [], "blank": [], "alike": []}, \
        f"{element['id']} ({element['font']}) shows {element['text']!r} with {faults}"


# ----------------------------------------------------------------- error page

ERROR_PROBE = """<script src="/fonts/glyphs.js"></script>
<script>glyphs.report("error page", ["title", "message", "retry"].map(function (id) {
  return document.getElementById(id); }));</script>
</body>"""


# In the order error_page_texts() gives them.
@pytest.mark.parametrize("texts", error_page_texts(), ids=["offline", "crashed"])
def test_error_page_texts_have_glyphs(launch, site, texts):
    """The error page as the shell fills it, with the checking script added."""
    page = source("husk", "pages", "error.html")
    for mark, text in zip(("@TITLE@", "@MESSAGE@", "@BUTTON@"), texts):
        page = page.replace(mark, html.escape(text))
    assert "</body>" in page and "@" not in page
    site.route("/fonts/error.html", page.replace("</body>", ERROR_PROBE))
    start(launch, site, "/fonts/error.html", how="redirect")
    elements = glyph_report(site, "error page")["elements"]
    assert [e["text"] for e in elements] == list(texts)
    for element in elements:
        assert_real_glyphs(element)


# ------------------------------------------------------ integration dialogs

def test_integration_dialog_texts_have_glyphs(launch, site):
    start(launch, site, "/fonts/dialog.html", how="redirect")
    elements = glyph_report(site, "dialog")["elements"]
    # The logout question and both buttons: every text the script has.
    assert {e["text"] for e in elements} == integration_texts()
    assert len(elements) == 3
    for element in elements:
        assert_real_glyphs(element)


# ---------------------------------------------------------- permission prompt

def unknown_glyphs(text, attributes):
    """The characters of `text` that Pango finds no glyph for, laid out with
    the font and language of an accessible text's attributes."""
    context = PangoCairo.FontMap.get_default().create_context()
    context.set_language(Pango.Language.from_string(attributes["language"]))
    font = Pango.FontDescription.from_string(f"{attributes['family-name']} {attributes['size']}")
    font.set_weight(Pango.Weight(int(attributes["weight"])))
    layout = Pango.Layout.new(context)
    layout.set_font_description(font)
    missing = []
    for ch in dict.fromkeys(text):
        layout.set_text(ch, -1)
        if not ch.isspace() and layout.get_unknown_glyphs_count():
            missing.append(ch)
    return missing


def test_permission_prompt_texts_have_glyphs(launch, site, a11y, sound_server):
    app = start(launch, site, "/behaviour/permissions.html?ask=microphone&guard")
    report_of(site, "ready")
    app.move_to(640, 400)
    app.key("q")
    a11y.wait_node(app.pid, "button", "允许", window=PROMPT_TITLE)
    labels = [n for n in a11y.nodes(app.pid) if n.window == PROMPT_TITLE and n.role == "label"]
    shown = {label.name: a11y.text_attributes(label) for label in labels}
    assert len(shown) == 3, shown  # the question and the two buttons
    fonts = {(a["family-name"], a["size"], a["weight"], a["language"]) for a in shown.values()}
    assert len(fonts) == 1, fonts
    attributes = next(iter(shown.values()))
    # The check can fail: a character no font has is found.
    assert unknown_glyphs(UNASSIGNED, attributes) == [UNASSIGNED]
    # The labels as shown, the window's title (drawn in the same font by
    # GTK's own title bar) and every phrase the prompt can show.
    texts = set(shown) | {PROMPT_TITLE} | permission_texts()
    assert {PROMPT_TITLE, "拒绝", "允许", "摄像头和麦克风"} <= texts
    missing = {text: unknown_glyphs(text, attributes) for text in sorted(texts)}
    assert {text: chars for text, chars in missing.items() if chars} == {}, \
        f"no glyph in {attributes['family-name']} {attributes['size']} or its fallbacks"
