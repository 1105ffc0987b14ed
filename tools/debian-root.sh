#!/bin/sh
# Runs a command in a root file system of another Debian release, on a copy
# of this source tree at /src inside it, so that one machine tests several
# releases.
#
#   tools/debian-root.sh trixie make test E2E_PORT=47812
#   tools/debian-root.sh forky make test E2E_PORT=47851
#
# The release is trixie (Debian 13) or forky (Debian 14, today's testing).
# DEBIAN_ROOT is where the root is kept (/var/cache/quillon/<release>-root
# unless set), DEBIAN_COPY where in it the copy goes, DEBIAN_FRESH=1 makes
# both anew.
#
# The copy holds the files git tracks and the new ones it does not ignore,
# as they are in the work tree; the copy's own build folders are kept from
# one run to the next, so a second run builds only what changed. The root
# shares this machine's network, so a suite in it needs ports of its own.
#
# The root is made once with mmdebstrap from the archive apt already uses
# here (the same mirror, the release's suites instead of this machine's),
# and kept in DEBIAN_ROOT for later runs; the project's own install-deps.sh
# then installs what the build and the tests need inside it, as on any
# machine. Everything is mounted in a mount namespace of this command's own,
# so nothing stays mounted when it ends, however it ends.
set -eu
usage() {
  echo "usage: $0 trixie|forky <command...>" >&2
  exit 2
}
[ $# -ge 2 ] || usage
RELEASE=$1
shift
case $RELEASE in
  trixie) ;;
  # testing's Release files are valid for a week from their date: a mirror
  # kept as a dated copy of the archive serves them past that, and apt would
  # refuse the whole suite. Testing has no security promise to lose by
  # taking them, so the check is off for its suites alone (written into the
  # root's sources, so the root's own apt keeps it), never for a stable one.
  forky) OPTIONS="[check-valid-until=no] " ;;
  *) usage ;;
esac
cd "$(dirname "$0")/.."
SRC=$(pwd)
ROOT=${DEBIAN_ROOT:-/var/cache/quillon/$RELEASE-root}
# Where in the root the copy goes: two trees tested at once need two.
COPY=${DEBIAN_COPY:-/src}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# The first deb.debian.org-style mirror apt is set up with, both formats.
mirror() {
  { grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}'
    grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | awk '{print $2}'
  } | grep -v -e security -e '^$' | grep -m1 '/debian/*$' || echo http://deb.debian.org/debian
}

make_root() {
  command -v mmdebstrap >/dev/null || {
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends mmdebstrap
  }
  archive=$(mirror | sed 's:/*$::')
  security=$(echo "$archive" | sed 's:/debian$:/debian-security:')
  $SUDO rm -rf "$ROOT.new"
  $SUDO mkdir -p "$(dirname "$ROOT")"
  $SUDO mmdebstrap --variant=minbase --include=ca-certificates,git,make,sudo "$RELEASE" "$ROOT.new" \
    "deb ${OPTIONS:-}$archive $RELEASE main" "deb ${OPTIONS:-}$archive $RELEASE-updates main" \
    "deb ${OPTIONS:-}$security $RELEASE-security main"
  $SUDO rm -rf "$ROOT"
  $SUDO mv "$ROOT.new" "$ROOT"
}

# DEBIAN_FRESH=1: a new root, as on a machine that never had one (CI),
# so that nothing installed by hand in an old one can hide a missing step.
[ "${DEBIAN_FRESH:-}" != 1 ] || $SUDO rm -rf "$ROOT"
[ -x "$ROOT/usr/bin/make" ] || make_root
command -v rsync >/dev/null || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q rsync
$SUDO mkdir -p "$ROOT$COPY"
# With its history (the format check asks git which files are sources).
# Ignored files (the build folders among them) are neither copied nor,
# in the copy, deleted.
$SUDO rsync -a --delete --filter=':- .gitignore' "$SRC/" "$ROOT$COPY/"

# Inside: the engine's sandbox (bubblewrap) refuses a root that is not a
# mount point of its own, so the root is bound onto itself first.
# shellcheck disable=SC2016
exec $SUDO unshare --mount --propagation private sh -eu -c '
  root=$1 copy=$2; shift 2
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  mount -t tmpfs -o mode=755 tmpfs "$root/run"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  exec chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    TERM="${TERM:-dumb}" CI="${CI:-}" LANG=C.UTF-8 sh -c "cd \"\$0\" && exec \"\$@\"" "$copy" "$@"
' sh "$ROOT" "$COPY" "$@"
