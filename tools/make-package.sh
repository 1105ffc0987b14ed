#!/bin/sh
# Builds the Debian package with Debian's own tools (`make package`):
#
#   tools/make-package.sh [folder]        the folder defaults to build
#
# dpkg-buildpackage builds a copy of this tree made in the folder from the
# files git tracks and the new ones it does not ignore, as they are in the
# work tree: no build folder or test leftover gets into the package, and the
# work tree is left as it was. It writes what it makes beside the tree it
# builds, so the folder ends up holding the source package (.dsc, .tar.xz),
# quillon_<version>_<arch>.deb and its debug symbols
# (quillon-dbgsym_<version>_<arch>.deb), the .buildinfo, and the .changes
# that names them all, which lintian reads.
#
# A folder that already holds the packages of the same files, built with the
# same Debian packages installed and the same DEB_BUILD_OPTIONS, is left as
# it is: a build takes minutes, and the package's tests and the end-to-end
# suite's two runs (X11, then Wayland) check the same package.
#
# DEB_BUILD_OPTIONS is passed on; where it sets no parallel=, JOBS (or the
# number of processors) is how many compilers run at once.
set -eu
cd "$(dirname "$0")/.."
out=${1:-build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# Two runs for one folder at once (end-to-end workers side by side that each
# want the package) take turns: the second finds the first one's packages.
exec 9>"$out/.lock"
flock 9

# The files, as a tar stream that depends on their names, modes and contents
# alone. A file deleted from the work tree is listed twice (tracked, and
# deleted) and left out.
{ git ls-files -z --cached --others --exclude-standard; git ls-files -z --deleted; } |
  sort -z | uniq -z -u |
  tar --null -T - --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner -cf "$out/source.tar"
inputs=$({ sha256sum < "$out/source.tar"; dpkg-query -W; echo "${DEB_BUILD_OPTIONS:-}"; } | sha256sum)
if [ -f "$out/package-inputs" ] && [ "$(cat "$out/package-inputs")" = "$inputs" ]; then
  rm "$out/source.tar"
  echo "$out: the packages of these files are there already"
  exit 0
fi

rm -rf "$out/package-inputs" "$out"/quillon[-_]*
tree="$out/quillon-$(dpkg-parsechangelog -S Version)"
mkdir "$tree"
# Extracted with the time of now, not the stream's, as if just checked out.
tar -xmf "$out/source.tar" -C "$tree"
rm "$out/source.tar"
case " ${DEB_BUILD_OPTIONS:-} " in
  *" parallel="*) ;;
  *) DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=${JOBS:-$(nproc)}" ;;
esac
export DEB_BUILD_OPTIONS
(cd "$tree" && dpkg-buildpackage -us -uc)
echo "$inputs" > "$out/package-inputs"
