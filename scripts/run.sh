#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it on the shipped data. Arguments go to
# termika-cli; without arguments it searches the hydrogen-oxygen substances and shows water vapour.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target termika-cli >/dev/null
cli=./build/apps/termika-cli
if [ $# -gt 0 ]; then
    exec "$cli" "$@"
fi
"$cli" search H O
echo
"$cli" info H2O_1 --elements H,O
