#!/usr/bin/env bash
# Builds the Debian package build/termika_<version>_<arch>.deb from the build folder the test
# command uses (what is built already is not built again), and checks it: lintian with no error,
# the AppStream metainfo valid. The package's path is the last line printed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh dpkg-dev fakeroot file lintian appstream desktop-file-utils
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target termika termika-cli termika_packaging_files
rm -f build/termika_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/termika_*.deb)
appstreamcli validate --no-net apps/termika/io.github.termika.Termika.metainfo.xml
desktop-file-validate apps/termika/io.github.termika.Termika.desktop
# Root builds in CI: lintian refuses to run as root unless told.
lintian --fail-on error --allow-root "$deb"
echo "$deb"
