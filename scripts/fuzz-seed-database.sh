#!/usr/bin/env bash
# Writes a seed for the database fuzz target made of a whole database: the record size, where the
# input is cut (two little-endian 32-bit offsets), then the index, header and polynomial files.
#   scripts/fuzz-seed-database.sh DATA_DIR OUT_FILE   (database 1: file_1a.bas, file_2a.bas, file_3a.bas)
set -euo pipefail
dir=$1 out=$2
index=$(stat -c %s "$dir/file_1a.bas")
header=$(stat -c %s "$dir/file_2a.bas")
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
{
    printf '\x24' # 36-byte polynomial records
    le32 "$index"
    le32 "$header"
    cat "$dir/file_1a.bas" "$dir/file_2a.bas" "$dir/file_3a.bas"
} >"$out"
