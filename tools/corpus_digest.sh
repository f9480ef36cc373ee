#!/usr/bin/env bash
# Prints one line per file of the real-code corpus (the npm packages the round-trip
# tests read): digests of its readable print, its minified print and its source map,
# then the path. Two builds print the same bytes when their outputs are identical:
#   tools/corpus_digest.sh > before.txt; ...; tools/corpus_digest.sh | diff before.txt -
# Usage: tools/corpus_digest.sh [ROUNDTRIP_BINARY]   (default: the release build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/release/tools/quarn_roundtrip}
mods=$root/node_modules
[ -x "$bin" ] || { echo "corpus_digest: no binary at $bin" >&2; exit 2; }
[ -d "$mods" ] || { echo "corpus_digest: run scripts/setup first" >&2; exit 2; }

one() {
  local bin=$1 f=$2 map
  map=$(mktemp)
  local a b c
  a=$("$bin" "$f" 2>&1 | sha1sum | cut -c1-16) || true
  b=$("$bin" --minify "$f" 2>&1 | sha1sum | cut -c1-16) || true
  "$bin" --source-map "$map" "$f" >/dev/null 2>&1 || true
  c=$(sha1sum <"$map" | cut -c1-16)
  rm -f "$map"
  echo "$a $b $c ${f#"$3"/}"
}
export -f one

{
  for p in react-dom lodash three d3; do
    find "$mods/$p" -type f \( -name '*.js' -o -name '*.mjs' -o -name '*.cjs' \)
  done
  find "$mods/typescript/lib" -maxdepth 1 -type f -name '*.js'
  find "$mods/rxjs/src" "$mods/zrender/src" -type f \( -name '*.ts' -o -name '*.tsx' \)
  find "$mods/typescript/lib" -maxdepth 1 -type f -name '*.d.ts'
} | LC_ALL=C sort | xargs -P 8 -I{} bash -c 'one "$0" "$1" "$2"' "$bin" {} "$mods" | LC_ALL=C sort -k4
