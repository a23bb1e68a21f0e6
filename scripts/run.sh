#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the shipped data. Arguments go to
# the program (for example --data-dir DIR). The command-line program is build/apps/termika-cli.
# The first build takes minutes: its progress is shown on one line, the whole log is kept in
# build/run-build.log and shown when the build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
mkdir -p build
log=build/run-build.log
echo "Configuring the build (log: $log)" >&2
if ! cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
echo "Building termika and termika-cli" >&2
status=0
cmake --build build -j"$(nproc)" --target termika termika-cli 2>&1 | tee -a "$log" |
    while IFS= read -r line; do
        if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
            printf '\r  %3s%%' "${BASH_REMATCH[1]}" >&2
        fi
    done || status=$?
if ((status != 0)) || [ ! -x build/apps/termika ]; then
    printf '\n' >&2
    tail -n 40 "$log" >&2
    echo "The build failed; the whole log is in $log" >&2
    exit 1
fi
printf '\r  ready\n' >&2
exec ./build/apps/termika "$@"
