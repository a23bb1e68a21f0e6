#!/usr/bin/env bash
# Writes element.bas and izotop.bas into DIR (default data/) with the project's make-element-files,
# from Debian's bodr package (installed when missing), the element table of Debian's
# python3-pymatgen and the extended isotope file of Debian's kalzium-data (both downloaded and
# unpacked, not installed: only periodic_table.json and isotopes.xml are read), and beside them
# element-sources.sha256, the checksums of the four source files used.
# Expects make-element-files built in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-data}
./scripts/setup-deps.sh bodr
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
download() {
    (cd "$work" && { apt-get download "$1" >/dev/null 2>&1 \
        || { apt-get update >/dev/null && apt-get download "$1" >/dev/null; }; } && dpkg-deb -x ./"$1"_*.deb x)
}
download python3-pymatgen
download kalzium-data
json=$work/x/usr/lib/python3/dist-packages/pymatgen/core/periodic_table.json
extended=$work/x/usr/share/libkdeedu/data/isotopes.xml
./build/apps/make-element-files /usr/share/bodr/elements.xml /usr/share/bodr/isotopes.xml "$out" "$json" "$extended"
(cd /usr/share/bodr && sha256sum elements.xml isotopes.xml) >"$out/element-sources.sha256"
(cd "$(dirname "$json")" && sha256sum periodic_table.json) >>"$out/element-sources.sha256"
(cd "$(dirname "$extended")" && sha256sum isotopes.xml | sed 's/isotopes.xml$/kalzium-data isotopes.xml/') >>"$out/element-sources.sha256"
