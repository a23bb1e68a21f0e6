#!/usr/bin/env bash
# Builds the package a second time in another folder and compares it with the first, byte for
# byte: the same commit must give the same package whatever folder it was built in. Run after
# scripts/package.sh. On a difference it lists the files whose contents differ.
set -euo pipefail
cd "$(dirname "$0")/.."
first=$(ls build/termika_*.deb)
second=$(./scripts/package.sh build-repro | tail -n 1)
if cmp -s "$first" "$second"; then
    echo "reproducible: $(sha256sum "$first" | cut -d' ' -f1)"
    exit 0
fi
echo "The two packages differ:" >&2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -R "$first" "$tmp/a"
dpkg-deb -R "$second" "$tmp/b"
diff -r "$tmp/a" "$tmp/b" >&2 || true
diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") >&2 || true
exit 1
