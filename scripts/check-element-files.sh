#!/usr/bin/env bash
# Regenerates element.bas and izotop.bas into a temporary folder and compares them byte for byte
# with the shipped ones in data/. Expects make-element-files built in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
./scripts/make-element-files.sh "$out"
for f in element.bas izotop.bas; do
    if ! cmp "$out/$f" "data/$f"; then
        echo "data/$f differs from what scripts/make-element-files.sh writes today" >&2
        exit 1
    fi
done
echo "element.bas and izotop.bas: the same bytes as regenerated"
