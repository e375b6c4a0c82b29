#!/usr/bin/env bash
# The picture check must see what it is there for: a page of docs/ or the README showing a
# picture the script does not make, a script that names nothing, a guide without pictures. A
# guide whose every picture the script makes passes.
#   pictures_check_test.sh PATH/TO/pictures_test.sh
set -uo pipefail
check=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

tree() { # name, the pictures the script makes, the README's text, the docs page's text
  local dir="$work/$1"
  mkdir -p "$dir/scripts" "$dir/docs"
  {
    echo '#!/usr/bin/env bash'
    echo 'for p in '"$2"'; do echo "docs/$p"; done'
  } >"$dir/scripts/screenshot.sh"
  printf '%s\n' "$3" >"$dir/README.md"
  printf '%s\n' "$4" >"$dir/docs/page.md"
}
tree complete "a.png b.png" '![A](docs/a.png) and a [link](docs/page.md)' \
  '![B](b.png) <img src="../docs/a.png">'
tree readme "a.png b.png" '![A](docs/a.png) ![C](docs/c.png)' '![B](b.png)'
tree docs "a.png b.png" '![A](docs/a.png)' '![B](b.png) <img src="old.png" alt="x">'
tree silent "" '![A](docs/a.png)' ''
tree bare "a.png" 'no pictures' 'none here'

expect() { # outcome (pass|fail), tree, what the output must say
  local outcome=$1 name=$2 says=$3 got
  if bash "$check" "$work/$name" >"$work/out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$outcome" ] || ! grep -qF -- "$says" "$work/out"; then
    echo "FAIL: $name: expected $outcome saying \"$says\", got $got:"
    cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}
expect pass complete "the 3 pictures the guide shows are all made"
expect fail readme "README.md shows docs/c.png, which scripts/screenshot.sh does not make"
expect fail docs "docs/page.md shows docs/old.png"
expect fail silent "names no picture"
expect fail bare "show no picture"
[ "$failures" -eq 0 ]
