#!/usr/bin/env bash
# Writes element.bas and izotop.bas into DIR (default data/) with the project's make-element-files,
# from Debian's bodr package (installed when missing) and the element table of Debian's
# python3-pymatgen (downloaded and unpacked, not installed: only its periodic_table.json is read),
# and beside them element-sources.sha256, the checksums of the three source files used.
# Expects make-element-files built in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-data}
./scripts/setup-deps.sh bodr
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && { apt-get download python3-pymatgen >/dev/null 2>&1 \
    || { apt-get update >/dev/null && apt-get download python3-pymatgen >/dev/null; }; } && dpkg-deb -x ./*.deb x)
json=$work/x/usr/lib/python3/dist-packages/pymatgen/core/periodic_table.json
./build/apps/make-element-files /usr/share/bodr/elements.xml /usr/share/bodr/isotopes.xml "$out" "$json"
(cd /usr/share/bodr && sha256sum elements.xml isotopes.xml) >"$out/element-sources.sha256"
(cd "$(dirname "$json")" && sha256sum periodic_table.json) >>"$out/element-sources.sha256"
