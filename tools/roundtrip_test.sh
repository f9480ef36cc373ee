#!/bin/sh
# Exit codes and streams of the round-trip tool: roundtrip_test.sh PROGRAM
prog="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
check() {  # name, expected code, expect stdout empty (1/0), command...
  name=$1 want=$2 empty=$3
  shift 3
  "$@" >"$dir/out" 2>"$dir/err"
  rc=$?
  if [ "$rc" != "$want" ]; then echo "$name: exit $rc, want $want"; cat "$dir/err"; fail=1; fi
  if [ "$empty" = 1 ] && [ -s "$dir/out" ]; then echo "$name: wrote to stdout"; fail=1; fi
  if [ "$want" != 0 ] && [ ! -s "$dir/err" ]; then echo "$name: no message on stderr"; fail=1; fi
}
printf 'let a = 1;\n' >"$dir/ok.js"
printf 'let a = ;\n' >"$dir/bad.js"
printf 'let a = <b/>;\n' >"$dir/jsx.jsx"
printf '\377\376' >"$dir/latin.js"
check ok 0 0 "$prog" "$dir/ok.js"
check minify 0 0 "$prog" --minify --target es5 "$dir/ok.js"
check syntax-error 1 1 "$prog" "$dir/bad.js"
check jsx-by-name 0 0 "$prog" "$dir/jsx.jsx"
check script-and-module 2 1 "$prog" --script --module "$dir/ok.js"
check not-utf8 2 1 "$prog" "$dir/latin.js"
check missing 2 1 "$prog" "$dir/none.js"
check directory 2 1 "$prog" "$dir"
printf 'if (x) return;\n' >"$dir/ret.js"
cp "$dir/ret.js" "$dir/ret.cjs"
printf 'import j from "./a.json" with { type: "json" };\n' >"$dir/attr.mjs"
check return-in-js 1 1 "$prog" "$dir/ret.js"
check return-flag 0 0 "$prog" --return-outside-function "$dir/ret.js"
check return-by-name 0 0 "$prog" "$dir/ret.cjs"
check attributes-flag 0 0 "$prog" --import-attributes "$dir/attr.mjs"
grep -q 'with' "$dir/out" || { echo "import attributes not printed"; fail=1; }
check source-map 0 0 "$prog" --source-map "$dir/map.json" "$dir/ok.js"
grep -q '"sourcesContent"' "$dir/map.json" || { echo "source map without sourcesContent"; fail=1; }
# Inputs of many read blocks come in whole, from a file and from a pipe.
awk 'BEGIN { for (i = 0; i < 40000; i++) printf "v%d = %d;\n", i, i }' >"$dir/big.js"
"$prog" "$dir/big.js" >"$dir/big.out" 2>"$dir/err" && cmp -s "$dir/big.js" "$dir/big.out" ||
  { echo "large file not read whole"; fail=1; }
"$prog" - <"$dir/big.js" >"$dir/big.out" 2>"$dir/err" && cmp -s "$dir/big.js" "$dir/big.out" ||
  { echo "large file from stdin not read whole"; fail=1; }
cat "$dir/big.js" | "$prog" - >"$dir/big.out" 2>"$dir/err" && cmp -s "$dir/big.js" "$dir/big.out" ||
  { echo "large input from a pipe not read whole"; fail=1; }
printf 'a b\n' | "$prog" - >"$dir/out" 2>"$dir/err"
[ $? = 1 ] && [ ! -s "$dir/out" ] || { echo "stdin syntax error"; fail=1; }
exit $fail
