#!/usr/bin/env bash
# Pictures of the console for the README, each taken on a simulated frame under a virtual X
# display and saved in docs/. A window kind gets its picture from one `shot` line below: the
# file name, then the console's arguments that bring the window up (--open "tree node",
# --frame FILE, --screenshot-press BUTTON for a window that opens from another's button, or
# row:N for one that opens from a grid's row).
#
#   scripts/screenshot.sh                  every picture
#   scripts/screenshot.sh output-card ...  only the pictures named so (without .png)
set -euo pipefail
cd "$(dirname "$0")/.."

pictures() {
  shot tessivar-demo.png
  shot input-card.png --open "Input 5"
  shot output-card.png --open "Output 3"
  shot output-option.png --open "Output 2" --screenshot-press btnOutputOption
  shot matrix-card.png --frame sim/frames/full.json --open "Matrix 1"
  shot power-supply.png --open "Power 1"
  shot fan-controller.png --open "Fan Controller 2"
  shot frame-controller-status.png --open "Frame Controller Status"
  shot output-monitor.png --open "Output Monitor"
  shot config-reclock.png --open "Output Reclock Rate Selection"
  shot config-converter-range.png --open "HD To SD Converter Card Option Selection"
  shot config-converter-summary.png --open "Output 6" --screenshot-press btnConverterOptions
  shot config-converter-port.png --open "Output 6" --screenshot-press btnConverterOptions \
    --screenshot-press row:1
  shot config-watchdog.png --open "Matrix Watchdog"
  shot config-watchdog-diagnostics.png --frame sim/frames/small.json --open "Matrix Watchdog" \
    --screenshot-press btnDiagnostics
  shot switch-panel.png --open "Router/Switch Status" --screenshot-press cmdGetStatus \
    --screenshot-press cmdMoveStatus
  # names:DIR imports DIR/inputs.csv and DIR/outputs.csv, protect:N protects output N and
  # cell:IN,OUT clicks a crosspoint of the crosspoint view.
  shot switch-panel-names.png --open "Router/Switch Status" --screenshot-press names:docs/names \
    --screenshot-press protect:1 --screenshot-press cmdGetStatus
  shot xy-crosspoints.png --open "XY Crosspoints" --screenshot-press names:docs/names \
    --screenshot-press protect:1 --screenshot-press cmdGetStatus --screenshot-press cmdZoomIn \
    --screenshot-press cmdZoomIn --screenshot-press cell:33,9 --screenshot-press cell:18,12
  shot xy-crosspoints-full.png --frame sim/frames/full.json --open "XY Crosspoints" \
    --screenshot-press cmdGetStatus --screenshot-press cmdFit
  shot port-names.png --open "Input and Output Names" --screenshot-press names:docs/names \
    --screenshot-press protect:1
  shot summary-power.png --open "Power Supplies"
  shot comm-summary.png --open "Communications Summary"
}

wanted=("$@")
shot() {
  local name="$1"
  shift
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " =~ " ${name%.png} " ]]; then
    return
  fi
  echo "docs/$name"
  xvfb-run -a -s "-screen 0 1280x800x24" \
    build/dev/src/tessivar --demo "$@" --screenshot "docs/$name" >/dev/null
}

if [ ! -x build/dev/src/tessivar ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target tessivar
fi
mkdir -p docs
pictures
