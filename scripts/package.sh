#!/usr/bin/env bash
# Builds Borvane's Debian package from this checkout and checks it:
#
#   bash scripts/package.sh        -> build-package/borvane_VERSION_ARCH.deb
#
# Installs what it needs with apt-get (the project's packages and Debian's
# packaging tools), builds a copy of the checked-in tree with debhelper and
# CMake (debian/, packaging/), then checks the package: lintian (no errors),
# desktop-file-validate, appstreamcli validate, and the three programs run
# from a throwaway root unpacked with dpkg -x, each with its own data folder.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh" \
  debhelper dpkg-dev fakeroot lintian appstream desktop-file-utils help2man librsvg2-bin

# The package's version is the project's.
version=$(sed -n 's/^project(Borvane VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
changelog=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
if [ "$version" != "$changelog" ]; then
  echo "debian/changelog is at $changelog but the project at $version: add a changelog entry" >&2
  exit 1
fi

# A clean copy of the checkout: tracked files and new ones not ignored, as
# they are now; no build folders.
out="$here/build-package"
rm -rf "$out"
mkdir -p "$out/src"
if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$here" && git ls-files -z --cached --others --exclude-standard \
     | xargs -0 -I{} sh -c 'test -e "{}" && printf "%s\0" "{}"' \
     | tar --null -T - -cf -) | tar -C "$out/src" -xf -
else
  tar -C "$here" --exclude='./build*' -cf - . | tar -C "$out/src" -xf -
fi

# debhelper gives the build a HOME of its own; keep the compiler cache.
if command -v ccache >/dev/null; then
  CCACHE_DIR=$(ccache -k cache_dir) CCACHE_BASEDIR=$(ccache -k base_dir)
  export CCACHE_DIR CCACHE_BASEDIR
fi
(cd "$out/src" && nice -n 10 dpkg-buildpackage -b -us -uc -j"$(nproc)")
deb="$out/borvane_${version}_$(dpkg --print-architecture).deb"
echo "== built $deb"
dpkg-deb -f "$deb" Package Version Depends Recommends Suggests

echo "== lintian"
lintian --fail-on error --info "$deb"
echo "lintian: no errors"

root="$out/root"
mkdir -p "$root"
dpkg -x "$deb" "$root"
echo "== desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/org.borvane.Borvane.desktop"
echo "desktop file valid"
echo "== appstreamcli validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.borvane.Borvane.metainfo.xml"

echo "== run from $root (dpkg -x)"
for f in usr/bin/borvane usr/bin/borvane-img usr/bin/borvane-admin usr/lib/borvane/libborvane_twain.so \
         usr/share/icons/hicolor/scalable/apps/borvane.svg usr/share/icons/hicolor/48x48/apps/borvane.png \
         usr/share/man/man1/borvane.1.gz usr/share/man/man1/borvane-img.1.gz usr/share/man/man1/borvane-admin.1.gz; do
  test -e "$root/$f" || { echo "missing from the package: $f" >&2; exit 1; }
done
home="$out/home"
mkdir -p "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/config"
"$root/usr/bin/borvane-img" --version
"$root/usr/bin/borvane-admin" --version
"$root/usr/bin/borvane" --version
XDG_DATA_HOME="$home/admin-data" "$root/usr/bin/borvane-admin" create
test -s "$home/admin-data/Borvane/TAMBRA.GDB"

# The programs find the TWAIN source manager in their own folder through the
# links in /usr/bin: one page from SANE's test backend.
mkdir -p "$home/sane"
echo test >"$home/sane/dll.conf"
printf 'number_of_devices 1\nmode Gray\nresolution 50\nbr_x 30.0\nbr_y 40.0\n' >"$home/sane/test.conf"
SANE_CONFIG_DIR="$home/sane" "$root/usr/bin/borvane-img" scan --type gray --resolution 50 "$home/page"
"$root/usr/bin/borvane-img" info "$home/page-1.bmp"

# The program itself on a fresh data folder: it must make its archive there
# and still be running when stopped.
export XDG_DATA_HOME="$home/data"
set +e
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" timeout -k 3 -s TERM 10 "$root/usr/bin/borvane" \
  >"$out/borvane-start.log" 2>&1
rc=$?
set -e
cat "$out/borvane-start.log"
# 137: still running at TERM, killed after the grace time (the engine shuts down slowly)
if [ "$rc" -ne 124 ] && [ "$rc" -ne 137 ]; then
  echo "borvane ended by itself (status $rc) instead of running until stopped" >&2
  exit 1
fi
test -s "$XDG_DATA_HOME/Borvane/TAMBRA.GDB" || { echo "borvane made no archive in $XDG_DATA_HOME/Borvane" >&2; exit 1; }
echo "borvane ran and made $XDG_DATA_HOME/Borvane/TAMBRA.GDB"
if [ "$(ls "$root/usr/lib/borvane")" != "$(printf 'borvane\nborvane-admin\nborvane-img\nlibborvane_twain.so')" ]; then
  echo "written beside the installed program: $(ls "$root/usr/lib/borvane")" >&2
  exit 1
fi
echo "== package checked: $deb"
