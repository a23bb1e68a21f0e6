#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the shipped data. Arguments go to
# the program (for example --data-dir DIR). The command-line program is build/apps/termika-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target termika termika-cli >/dev/null
exec ./build/apps/termika "$@"
