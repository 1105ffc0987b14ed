#!/bin/sh
# Installs the Debian packages the build and the tests need, only those missing.
#
# What the build needs is the package's Build-Depends in debian/control, the
# one list of it: dpkg-checkbuilddeps says whether it is all installed, and
# where not, apt-get build-dep installs it from this tree, with
# build-essential, which Build-Depends leaves out as Debian's packages do.
#
# PKGS is what only `make run`, `make package`, the tests and the benchmarks
# need beyond that. fonts-noto-cjk is also what the package depends on
# (debian/control): Debian installs no Chinese font by default, and without
# one every text of the shell shows as boxes. sway, grim and wl-clipboard are
# the end-to-end tests' Wayland desktop: a headless compositor, its
# screenshots, its clipboard; wtype types keys there as programs that type
# for the user do, through a virtual keyboard with a keymap of its own;
# libwayland-dev, libwayland-bin, libxkbcommon-dev
# and wayland-protocols build their input tool (GTK's headers pull them in
# too); openbox is the window manager their X11 run starts for tests that need
# focus. lintian is Debian's own check of the package (tests/package/test_packaging.py
# runs it); it brings man-db, whose man checks the manual page. python3-debian
# reads the package's machine-readable copyright file for the same tests.
# libxtst-dev builds the benchmark's typist, which types through the X
# server's XTEST. dpkg-dev holds dpkg-checkbuilddeps and dpkg-buildpackage.
# python3-pytest-xdist runs end-to-end tests side by side (make e2e), each
# worker a pytest session of its own: pytest's own plugin for it, kept in
# step with pytest by its maintainers and packaged by Debian beside it, with
# execnet, which starts the workers, as its one dependency.
set -eu
cd "$(dirname "$0")/.."
PKGS="make dpkg-dev libgtest-dev xvfb xauth xdotool x11-utils dbus dbus-x11 python3-pytest
desktop-file-utils appstream clang clang-format libclang-rt-dev python3-gi at-spi2-core file
gir1.2-gtk-4.0 gir1.2-pango-1.0 pulseaudio gstreamer1.0-pulseaudio iproute2 fonts-noto-cjk
openbox sway grim wl-clipboard wtype libwayland-dev libwayland-bin libxkbcommon-dev
wayland-protocols lintian python3-debian libxtst-dev python3-pytest-xdist"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
build_deps=met
command -v dpkg-checkbuilddeps >/dev/null && dpkg-checkbuilddeps 2>/dev/null || build_deps=unmet
[ -z "$missing" ] && [ "$build_deps" = met ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -q
if [ "$build_deps" = unmet ]; then
  echo "installing the build dependencies of debian/control"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get build-dep -y -q --no-install-recommends ./
fi
if [ -n "$missing" ]; then
  echo "installing:$missing"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi
