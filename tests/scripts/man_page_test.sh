#!/usr/bin/env bash
# A program's manual page against its --help: every option --help lists must be on the page,
# every option the page describes (the tags of its option list) must be one --help lists, and
# groff must render the page without a warning. Fails, never passes, when it cannot check.
#   man_page_test.sh PROGRAM PAGE
set -uo pipefail
program=$1
page=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! command -v groff >/dev/null; then
  echo "FAIL: groff is missing (scripts/setup.sh installs groff-base)"
  exit 1
fi
if [ ! -r "$page" ]; then
  echo "FAIL: no manual page $page"
  exit 1
fi
if ! help=$("$program" --help 2>&1); then
  echo "FAIL: $program --help failed:"
  echo "$help"
  exit 1
fi

# The option lines of --help are indented by at most four spaces (descriptions that wrap are
# indented further); their options are the dash words before the description.
mapfile -t listed < <(printf '%s\n' "$help" | grep -E '^ {1,4}-' |
  sed -E 's/^ +//; s/ {2,}.*$//' | grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' |
  sed -E 's/^[ ,]//' | sort -u)
if [ ${#listed[@]} -eq 0 ]; then
  echo "FAIL: $program --help lists no option:"
  echo "$help"
  exit 1
fi

# The page's text without comments and with troff's escaped hyphens and font changes undone.
text=$(sed -E '/^\.\\"/d; s/\\".*$//; s/\\-/-/g; s/\\f[BIRP]//g; s/\\\(hy/-/g' "$page")
has_word() { # text, word: the word stands alone, not as part of a longer option
  grep -qE -- "(^|[^A-Za-z0-9-])$2([^A-Za-z0-9-]|\$)" <<<"$1"
}
for option in "${listed[@]}"; do
  has_word "$text" "$option" || fail "$(basename "$page") lacks $option, which $(basename "$program") --help lists"
done

# The tags of the option list: the line after each .TP.
described=$(awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' <<<"$text" |
  grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[ ,]//' | sort -u)
for option in $described; do
  printf '%s\n' "${listed[@]}" | grep -qxF -- "$option" ||
    fail "$(basename "$page") describes $option, which $(basename "$program") --help does not list"
done

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns about $(basename "$page"): $warnings"

echo "$(basename "$page"): ${#listed[@]} options of --help checked"
[ "$failures" -eq 0 ]
