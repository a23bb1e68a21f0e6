#!/usr/bin/env bash
# Builds the Debian package <build>/termika_<version>_<arch>.deb from a build folder (by default the
# one the test command uses, so what is built already is not built again) and checks it: lintian
# with no error, the AppStream metainfo and the desktop entry valid. The package is reproducible:
# file times are SOURCE_DATE_EPOCH (by default the time of the last commit), owners root. The
# package's path is the last line printed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
./scripts/setup-deps.sh dpkg-dev fakeroot file lintian appstream desktop-file-utils
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 1765670400)
fi
export SOURCE_DATE_EPOCH
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target termika termika-cli termika_packaging_files
rm -f "$build"/termika_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/termika_*.deb)

# CPack stamps files with the time they were built: unpack, set every time to SOURCE_DATE_EPOCH
# and pack again (dpkg-deb takes the same time for its container and sorts the entries).
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -R "$deb" "$tmp/root"
find "$tmp/root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$tmp/root" "$deb" >/dev/null

appstreamcli validate --no-net apps/termika/io.github.termika.Termika.metainfo.xml
desktop-file-validate apps/termika/io.github.termika.Termika.desktop
# Root builds in CI: lintian refuses to run as root unless told. Hardening tags count as failures.
lintian --fail-on error,warning --allow-root "$deb"
if lintian --allow-root -I --tag-display-limit 0 "$deb" | grep -E 'hardening-no-'; then
    echo "lintian finds the programs without hardening" >&2
    exit 1
fi
echo "$deb"
