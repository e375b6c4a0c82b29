#!/usr/bin/env bash
# The layer check must catch each kind of wrong arrow in a small tree of its own, name the
# file, and pass the same tree once it is put right.
#   check_layers_test.sh PATH/TO/check-layers.sh
set -uo pipefail
check=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# A tree that keeps to the layers.
clean_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/src/ui"/{base,controls,views,switching,config,link,logging,shell}
  printf '#include "monitor/FrameCalls.h"\n#include "ui/base/WindowContext.h"\n' \
    >"$work/tree/src/ui/base/ChildWindow.h"
  printf '#include "ui/base/ChildWindow.h"\n' >"$work/tree/src/ui/controls/Grid.cpp"
  printf '#include "ui/base/ChildWindow.h"\n#include "ui/controls/Grid.h"\n' \
    >"$work/tree/src/ui/views/frmCard.h"
  for folder in switching config link logging; do
    printf '#include "ui/base/mdiMain.h"\n' >"$work/tree/src/ui/$folder/frmOne.cpp"
  done
  printf '#include "ui/views/frmCard.h"\n#include "ui/config/frmOne.h"\n' \
    >"$work/tree/src/ui/shell/Console.cpp"
}

# name | file to write (under src/ui) | its text | what the report must name
while IFS='|' read -r name file text expect; do
  [ -n "$name" ] || continue
  cases=$((cases + 1))
  clean_tree
  mkdir -p "$(dirname "$work/tree/src/ui/$file")"
  printf '%b' "$text" >>"$work/tree/src/ui/$file"
  if bash "$check" "$work/tree" >"$work/out" 2>&1; then
    echo "FAIL: $name: exited 0"
    failures=$((failures + 1))
  elif ! grep -qF -- "$expect" "$work/out"; then
    echo "FAIL: $name: the report does not name $expect:"
    cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
done <<'CASES'
a window includes the shell|views/frmCard.cpp|#include "ui/shell/Console.h"\n|src/ui/views/frmCard.cpp:1
an indented include of the shell|switching/frmOne.cpp|  #  include "ui/shell/mdiMain.h"\n|src/ui/switching/frmOne.cpp:2
a window includes another window's folder|config/frmOne.cpp|#include "ui/views/frmCard.h"\n|src/ui/config/frmOne.cpp:2
the base includes a control|base/mdiMain.cpp|#include "ui/controls/Grid.h"\n|src/ui/base/mdiMain.cpp:1
the base includes the shell|base/ChildWindow.h|#include "ui/shell/Console.h"\n|src/ui/base/ChildWindow.h:3
a control includes a window|controls/Grid.cpp|#include "ui/views/frmCard.h"\n|src/ui/controls/Grid.cpp:2
a relative path around the rule|logging/frmOne.cpp|#include "../shell/Console.h"\n|src/ui/logging/frmOne.cpp:2
a nested file of a window folder|views/parts/Part.cpp|#include "ui/shell/Console.h"\n|src/ui/views/parts/Part.cpp:1
a folder without a place|overview/Tiles.cpp|#include "ui/base/mdiMain.h"\n|src/ui/overview
CASES

# The same tree, put right, passes; a tree with nothing to check does not.
cases=$((cases + 2))
clean_tree
if bash "$check" "$work/tree" >"$work/out" 2>&1; then
  echo "ok: a tree that keeps to the layers"
else
  echo "FAIL: a tree that keeps to the layers:"
  cat "$work/out"
  failures=$((failures + 1))
fi
rm -rf "$work/tree/src/ui"/*/*
if bash "$check" "$work/tree" >"$work/out" 2>&1; then
  echo "FAIL: a tree without files: exited 0"
  failures=$((failures + 1))
else
  echo "ok: a tree without files"
fi

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
