#!/usr/bin/env bash
# The manual page check must see what it is there for: a page without an option --help lists,
# a page describing an option --help does not, a page groff warns about. A complete page
# passes.
#   man_page_check_test.sh PATH/TO/man_page_test.sh
set -uo pipefail
check=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

cat >"$work/prog" <<'PROG'
#!/bin/sh
cat <<'HELP'
Usage: prog [options]

Options:
  -h, --help          Displays help on commandline options.
  --alpha <FILE>      The first option, whose description wraps and
                      --mentions another word that is no option.
  --beta-gamma        The second one.
HELP
PROG
chmod +x "$work/prog"

page() { # file, then the option tags
  local file=$1
  shift
  {
    echo '.TH PROG 1 2026-01-01 Prog "User Commands"'
    echo '.SH OPTIONS'
    for tag in "$@"; do
      printf '.TP\n.B %s\nWhat it does.\n' "$tag"
    done
  } >"$work/$file"
}
page complete.1 '\-h, \-\-help' '\-\-alpha " FILE"' '\-\-beta\-gamma'
page missing.1 '\-h, \-\-help' '\-\-alpha " FILE"' '\-\-beta'
page stale.1 '\-h, \-\-help' '\-\-alpha " FILE"' '\-\-beta\-gamma' '\-\-delta'
page warning.1 '\-h, \-\-help' '\-\-alpha " FILE"' '\-\-beta\-gamma'
echo '.XX an unknown request' >>"$work/warning.1"

expect() { # outcome (pass|fail), page, what the output must say
  local outcome=$1 file=$2 says=$3
  if bash "$check" "$work/prog" "$work/$file" >"$work/out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$outcome" ] || ! grep -qF -- "$says" "$work/out"; then
    echo "FAIL: $file: expected $outcome saying \"$says\", got $got:"
    cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok: $file"
  fi
}
expect pass complete.1 "4 options of --help checked"
expect fail missing.1 "lacks --beta-gamma"
expect fail stale.1 "describes --delta"
expect fail warning.1 "groff warns"

echo "$((4 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
