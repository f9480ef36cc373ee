#!/bin/sh
# Exit codes and streams of the CSS round-trip tool: css_roundtrip_test.sh PROGRAM
prog="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
check() {  # name, expected code, expected stdout, command...
  name=$1 want=$2 out=$3
  shift 3
  "$@" >"$dir/out" 2>"$dir/err"
  rc=$?
  if [ "$rc" != "$want" ]; then echo "$name: exit $rc, want $want"; cat "$dir/err"; fail=1; fi
  if [ -n "$out" ] && [ "$(cat "$dir/out")" != "$out" ]; then echo "$name: printed '$(cat "$dir/out")', want '$out'"; fail=1; fi
  if [ "$want" != 0 ] && [ ! -s "$dir/err" ]; then echo "$name: no message on stderr"; fail=1; fi
}
printf 'a { color : red ; }\n' >"$dir/ok.css"
printf 'a; b {}\n' >"$dir/bad.css"
printf '\377\376' >"$dir/latin.css"
check minify 0 'a{color:red}' "$prog" --minify "$dir/ok.css"
check readable 0 "$(printf 'a {\n  color: red;\n}')" "$prog" "$dir/ok.css"
check recorded-error 1 '' "$prog" "$dir/bad.css"
grep -q "Invalid selector" "$dir/err" || { echo "recorded-error: message missing"; fail=1; }
check not-utf8 2 '' "$prog" "$dir/latin.css"
check missing 2 '' "$prog" "$dir/none.css"
check directory 2 '' "$prog" "$dir"
check source-map 0 'a{color:red}' "$prog" --minify --source-map "$dir/map.json" "$dir/ok.css"
grep -q '"mappings"' "$dir/map.json" || { echo "source map without mappings"; fail=1; }
exit $fail
