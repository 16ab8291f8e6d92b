#!/bin/bash
# What a first visit downloads, gzip-compressed as a server would send it.
set -euo pipefail
dir=$1
total=0
for f in index.html vermelo.js vermelo.wasm vermelo-data.js vermelo.data sw.js manifest.webmanifest icon.svg; do
  [ -f "$dir/$f" ] || { echo "missing $dir/$f" >&2; exit 1; }
  n=$(gzip -9 -c "$dir/$f" | wc -c)
  printf '  %-22s %9d bytes, %9d gzip\n' "$f" "$(stat -c %s "$dir/$f")" "$n"
  total=$((total + n))
done
awk -v t="$total" 'BEGIN { printf "Download size: %.1f MB gzip-compressed (%d bytes)\n", t / 1048576, t }'
