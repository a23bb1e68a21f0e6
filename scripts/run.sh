#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it on the shipped data. Arguments go to
# termika-cli; without arguments it searches the hydrogen-oxygen substances and shows water vapour.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target termika-cli make_demo_db >/dev/null

data_args=()
if [ ! -f data/file_1a.bas ]; then
    # No shipped database yet: a small demonstration database made by our own tool.
    ./build/tests/support/make_demo_db build/demo-data
    data_args=(--data-dir build/demo-data)
fi
cli=./build/apps/termika-cli
if [ $# -gt 0 ]; then
    exec "$cli" "$@" "${data_args[@]}"
fi
"$cli" search H O --db 1 "${data_args[@]}"
echo
"$cli" info H2O_1 --elements H,O --db 1 "${data_args[@]}"
