#!/usr/bin/env bash
# Fails when a folder of src/ui includes from a folder above it. The base (main window, child
# window frame, window context, boxes, pictures) is at the bottom, the shared controls on it,
# the window folders on both, and the shell, which creates every window, on top: an arrow the
# other way makes a cycle that nothing else would notice. A folder without a rule fails too,
# so a new one gets its place; and a check of nothing is no pass.
#   check-layers.sh [SOURCE_TREE]   (default: the tree this script is in)
set -euo pipefail
root=${1:-$(dirname "$0")/..}
ui="$root/src/ui"

# folder: the folders of src/ui it may include from ("*": any).
declare -A allowed=(
  [base]="base"
  [controls]="base controls"
  [views]="base controls views"
  [switching]="base controls switching"
  [config]="base controls config"
  [link]="base controls link"
  [logging]="base controls logging"
  [shell]="*"
)

if [ ! -d "$ui" ]; then
  echo "check-layers: no folder $ui" >&2
  exit 1
fi

faults=0
checked=0
for dir in "$ui"/*/; do
  [ -d "$dir" ] || continue
  folder=$(basename "$dir")
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "check-layers: src/ui/$folder has no place among the layers (give it one in ${0##*/})" >&2
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    name=${file#"$ui"/}
    name=${name#/}
    # "LINE:TARGET" for every quoted include.
    while IFS= read -r hit; do
      line=${hit%%:*}
      target=${hit#*:}
      if [[ $target == ../* || $target == */../* ]]; then
        echo "check-layers: src/ui/$name:$line includes \"$target\" by a relative path" >&2
        faults=$((faults + 1))
        continue
      fi
      [[ $target == ui/*/* ]] || continue
      [ "${allowed[$folder]}" = "*" ] && continue
      from=${target#ui/}
      from=${from%%/*}
      if [[ " ${allowed[$folder]} " != *" $from "* ]]; then
        echo "check-layers: src/ui/$name:$line includes \"$target\"; src/ui/$folder" \
          "may include only from: ${allowed[$folder]}" >&2
        faults=$((faults + 1))
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
      sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
  done < <(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done

if [ "$checked" -eq 0 ]; then
  echo "check-layers: no C++ files in $ui" >&2
  exit 1
fi
if [ "$faults" -ne 0 ]; then
  echo "check-layers: $faults include(s) against the layers of src/ui" >&2
  exit 1
fi
echo "check-layers: $checked files in src/ui keep to their layers"
