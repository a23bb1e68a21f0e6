#!/usr/bin/env bash
# Regenerates element.bas and izotop.bas into a temporary folder and compares them byte for byte
# with the shipped ones in data/. When Debian now ships other source files than those the shipped
# files were made from (data/element-sources.sha256), the comparison cannot hold and is skipped
# with a warning: regenerate with scripts/make-element-files.sh. Expects make-element-files built.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
./scripts/make-element-files.sh "$out"
if ! cmp -s "$out/element-sources.sha256" data/element-sources.sha256; then
    echo "WARNING: the element data sources differ from those data/ was made from:" >&2
    diff data/element-sources.sha256 "$out/element-sources.sha256" >&2 || true
    echo "WARNING: regenerate with scripts/make-element-files.sh; byte comparison skipped" >&2
    exit 0
fi
for f in element.bas izotop.bas; do
    if ! cmp "$out/$f" "data/$f"; then
        echo "data/$f differs from what scripts/make-element-files.sh writes today" >&2
        exit 1
    fi
done
echo "element.bas and izotop.bas: the same bytes as regenerated from the same sources"
