#!/usr/bin/env bash
# Writes the machine's own apt sources in their deb-src form into OUT_DIR: OUT_DIR/sources.list
# from the one-line list, each "deb" line as "deb-src", and OUT_DIR/sources.list.d/ from the
# folder of lists, one-line files the same way and deb822 files with their Types set to deb-src.
# apt-config says where the machine keeps them (APT_CONFIG may name another configuration). The
# machine's own files are only read.
# Usage: scripts/apt-source-lists.sh OUT_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/apt-source-lists.sh OUT_DIR" >&2; exit 2; }
out="$1"
list=""
parts=""
eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"

one_line_sources() {
  sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$1"
}

# Each stanza that names binary packages, as one for source packages.
deb822_sources() {
  awk 'BEGIN { RS = ""; ORS = "" }
       {
         n = split($0, lines, "\n"); text = ""; binary = 0
         for (i = 1; i <= n; i++) {
           line = lines[i]
           if (line ~ /^Types:/) {
             if (line ~ /[[:space:]]deb([[:space:]]|$)/) binary = 1
             line = "Types: deb-src"
           }
           text = text line "\n"
         }
         if (binary) print text "\n"
       }' "$1"
}

mkdir -p "$out/sources.list.d"
rm -f "$out/sources.list.d/"*
if [ -f "$list" ]; then
  one_line_sources "$list" >"$out/sources.list"
else
  : >"$out/sources.list"
fi
for file in "$parts"*.list "$parts"*.sources; do
  [ -f "$file" ] || continue
  case "$file" in
    *.list) one_line_sources "$file" >"$out/sources.list.d/$(basename "$file")" ;;
    *.sources) deb822_sources "$file" >"$out/sources.list.d/$(basename "$file")" ;;
  esac
done
