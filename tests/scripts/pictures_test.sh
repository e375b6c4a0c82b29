#!/usr/bin/env bash
# Fails when the README or a page of docs/ shows a picture that scripts/screenshot.sh does not
# make, so the guide never keeps a picture that today's build cannot redraw; and when the
# script names nothing or the guide shows nothing, since a check of nothing is no pass.
#   pictures_test.sh SOURCE_TREE
set -euo pipefail
root=$(realpath "$1")
fail() {
  echo "pictures: $*" >&2
  exit 1
}

made=$(bash "$root/scripts/screenshot.sh" --list) || fail "scripts/screenshot.sh --list failed"
[ -n "$made" ] || fail "scripts/screenshot.sh --list names no picture"

pages=("$root/README.md")
for page in "$root"/docs/*.md; do
  [ -e "$page" ] && pages+=("$page")
done

shown=0
missing=0
for page in "${pages[@]}"; do
  folder=$(dirname "$page")
  # Pictures as Markdown shows them, ![...](path.png), and as HTML, src="path.png".
  while IFS= read -r ref; do
    [ -n "$ref" ] || continue
    case "$ref" in http://* | https://*) continue ;; esac
    path=$(realpath -m --relative-to="$root" "$folder/$ref")
    shown=$((shown + 1))
    if ! grep -qxF -- "$path" <<<"$made"; then
      echo "pictures: ${page#"$root"/} shows $path, which scripts/screenshot.sh does not make" >&2
      missing=$((missing + 1))
    fi
  done < <(grep -oE '\]\([^) ]+\.png\)|src="[^"]+\.png"' "$page" |
    sed -E 's/^\]\(//; s/\)$//; s/^src="//; s/"$//')
done

[ "$shown" -gt 0 ] || fail "the README and docs/ show no picture"
[ "$missing" -eq 0 ] || exit 1
echo "pictures: the $shown pictures the guide shows are all made by scripts/screenshot.sh"
