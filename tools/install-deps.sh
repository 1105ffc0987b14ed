#!/bin/sh
# Installs the Debian packages the build and the tests need, only those missing.
# fonts-noto-cjk is also what the package depends on (packaging/CMakeLists.txt):
# Debian installs no Chinese font by default, and without one every text of
# the shell shows as boxes. sway, grim and wl-clipboard are the end-to-end
# tests' Wayland desktop: a headless compositor, its screenshots, its clipboard;
# libwayland-dev, libwayland-bin, libxkbcommon-dev and wayland-protocols build
# their input tool (GTK's headers pull them in too); openbox is the window
# manager their X11 run starts for tests that need focus. lintian is Debian's
# own check of the package (tests/e2e/test_packaging.py runs it); it brings
# man-db, whose man checks the manual page. python3-debian reads the package's
# machine-readable copyright file for the same tests. libxtst-dev builds the
# benchmark's typist, which types through the X server's XTEST.
set -eu
PKGS="cmake g++ make pkg-config libgtk-4-dev libwebkitgtk-6.0-dev nlohmann-json3-dev libbrotli-dev
libgtest-dev xvfb xauth xdotool x11-utils dbus dbus-x11 python3 python3-pytest desktop-file-utils
appstream clang clang-format libclang-rt-dev python3-gi at-spi2-core dpkg-dev file
gir1.2-gtk-4.0 gir1.2-pango-1.0 pulseaudio gstreamer1.0-pulseaudio iproute2 fonts-noto-cjk
openbox sway grim wl-clipboard libwayland-dev libwayland-bin libxkbcommon-dev
wayland-protocols lintian python3-debian libxtst-dev"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
