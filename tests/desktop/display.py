"""The display a run's programs show their windows on."""
from .compositor import Compositor
from .xserver import XServer

KINDS = ("x11", "wayland")


def open_display(kind, tools, width=1920, height=1080, scale=1):
    """An X server or a headless Wayland compositor of its own. `scale` is
    the compositor's output scale; an X server has none (GTK is told with
    GDK_SCALE instead). `tools` is the build's configuration, naming the
    helper programs each display is driven with."""
    if kind not in KINDS:
        raise ValueError(f"no such display: {kind!r}")
    if kind == "wayland":
        return Compositor(tools, width, height, scale)
    return XServer(tools, width, height)
