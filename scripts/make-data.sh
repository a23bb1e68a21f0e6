#!/usr/bin/env bash
# Regenerates the shipped data in data/ from public sources, with the project's own tools:
#   the main database (database 1), its import report and check file, from the NASA-9 file and
#   the GRI-Mech transport file; element.bas and izotop.bas from Debian's bodr package and the
#   element table of Debian's python3-pymatgen (the package is downloaded and unpacked, not
#   installed: only its periodic_table.json is read).
# Usage: scripts/make-data.sh [NASA9_FILE [TRANSPORT_FILE]]
set -euo pipefail
cd "$(dirname "$0")/.."
nasa=${1:-../shared/data/nasa9/thermo.inp}
transport=${2:-../shared/data/transport/gri30_tran.dat}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target termika-import make-element-files
./build/apps/termika-import "$nasa" data --db 1 --transport "$transport" \
    --report data/import-report.txt --check data/nasa-check.tsv
./scripts/make-element-files.sh data
