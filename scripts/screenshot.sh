#!/usr/bin/env bash
# Pictures of the console for the README, each taken on a simulated frame under a virtual X
# display and saved in docs/. A window kind gets its picture from one `shot` line below: the
# file name, then the console's arguments that bring the window up (--open "tree node",
# --frame FILE, --screenshot-press BUTTON for a window that opens from another's button, or
# row:N for one that opens from a grid's row). A picture of several frames comes from one
# `frames_shot` line: the file name, how many copies of the demo frame the simulator serves
# (up to 8), a drill as FRAME:LINE for that frame's control port first (or ""), then the
# console's arguments; the console connects to every frame, labelled a, b, c, ...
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
  frames_shot facility-overview.png 3 "2:offline output 3"
  frames_shot two-frame-tree.png 2 "" --open "b: Output 3"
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

frames_shot() {
  local name="$1" count="$2" drill="$3"
  shift 3
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " =~ " ${name%.png} " ]]; then
    return
  fi
  echo "docs/$name"
  local scratch
  scratch=$(mktemp -d)
  build/dev/sim/tessivar-framesim --frame sim/frames/demo.json --copies "$count" \
    --control-port 0 --log /dev/null >"$scratch/ports" &
  local simulator=$!
  local labels=(a b c d e f g h) connects=() k telnet control
  for k in $(seq 1 "$count"); do
    while ! grep -q "^frame $k control port" "$scratch/ports"; do sleep 0.1; done
    telnet=$(sed -n "s/^frame $k telnet port //p" "$scratch/ports")
    connects+=(--connect "${labels[k - 1]}=telnet://127.0.0.1:$telnet")
  done
  # The console's settings go to the scratch folder, never the operator's. The picture waits
  # for every frame's first poll round; the drill goes once the frames are read, so what it
  # breaks is seen breaking, not as an empty slot.
  XDG_CONFIG_HOME="$scratch" XDG_DATA_HOME="$scratch" xvfb-run -a -s "-screen 0 1280x800x24" \
    build/dev/src/tessivar "${connects[@]}" "$@" --screenshot "docs/$name" >/dev/null &
  local console=$!
  if [ -n "$drill" ]; then
    sleep 4
    k=${drill%%:*}
    control=$(sed -n "s/^frame $k control port //p" "$scratch/ports")
    exec 3<>"/dev/tcp/127.0.0.1/$control"
    printf '%s\n' "${drill#*:}" >&3
    read -r _ <&3
    exec 3>&-
  fi
  wait "$console"
  kill "$simulator"
  wait "$simulator" 2>/dev/null || true
  rm -rf "$scratch"
}

if [ ! -x build/dev/src/tessivar ] || [ ! -x build/dev/sim/tessivar-framesim ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target tessivar tessivar-framesim
fi
mkdir -p docs
pictures
