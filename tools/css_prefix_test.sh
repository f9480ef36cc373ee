#!/bin/sh
# Exit codes and streams of the CSS prefix tool: css_prefix_test.sh PROGRAM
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
printf 'a { user-select: none; }\n' >"$dir/ok.css"
printf 'a; b {}\n' >"$dir/bad.css"
printf '\377\376' >"$dir/latin.css"
check all-forms 0 'a{-webkit-user-select:none;-moz-user-select:none;-ms-user-select:none;user-select:none}' \
  "$prog" --minify "$dir/ok.css"
check targets 0 'a{-webkit-user-select:none;user-select:none}' "$prog" --minify --targets "chrome 40" "$dir/ok.css"
check none-needed 0 'a{user-select:none}' "$prog" --minify --targets "chrome 120" "$dir/ok.css"
check readable 0 "$(printf 'a {\n  -webkit-user-select: none;\n  user-select: none;\n}')" \
  "$prog" --targets "safari 15" "$dir/ok.css"
check recorded-error 1 '' "$prog" "$dir/bad.css"
check bad-targets 2 '' "$prog" --targets "netscape 4" "$dir/ok.css"
grep -q "failed to parse targets" "$dir/err" || { echo "bad-targets: message missing"; fail=1; }
check not-utf8 2 '' "$prog" "$dir/latin.css"
check missing 2 '' "$prog" "$dir/none.css"
check unknown-option 2 '' "$prog" --prefix "$dir/ok.css"
exit $fail
