#!/usr/bin/env bash
# Every picture of the README and docs/, made from this build and saved in docs/: the console
# on simulated frames under a virtual X display, some after the simulator's control port has
# made the frame misbehave, and the monitor's alerts as Prometheus shows them. One line in
# pictures() below per picture:
#
#   shot NAME ARGS...        the console's own picture once ARGS have brought the window up:
#                            --open "tree node", --demo-frame FILE, --press BUTTON for a window
#                            that opens from another's button, row:N for one that opens from a
#                            grid's row, text:BOX=TEXT to type, choose:LIST=TEXT to choose
#   drilled NAME S:DRILL... -- ARGS...
#                            the same, each DRILL sent to the frame's control port S seconds
#                            after the window is up (docs/simulator.md lists the drills); the
#                            picture follows the last drill by two rounds of the poll cycle
#   frames NAME COUNT [S:FRAME:DRILL...] -- ARGS...
#                            the console watching COUNT copies of the demo frame (up to 8) that
#                            one simulator serves, connected to each as a, b, c, ...; each DRILL
#                            sent to frame FRAME's control port S seconds after the console
#                            starts; the picture waits until every frame has been polled round
#                            twice
#   prometheus_pages GRAPH ALERTS
#                            Prometheus's graph and alerts pages (headless Chromium) while it
#                            scrapes the monitor on the demo frame and output card 3 is offline
#
#   scripts/screenshot.sh                  every picture
#   scripts/screenshot.sh output-card ...  only the pictures named so (without .png)
#   scripts/screenshot.sh --list           the pictures it makes, one a line; it makes none
#
# It installs what it lacks (Chromium only for Prometheus's pages), with sudo when not root.
set -euo pipefail
cd "$(dirname "$0")/.."

screen="1440x900"
# The pictures are of the virtual X display, whatever the shell chose for tests (offscreen).
export QT_QPA_PLATFORM=xcb
# Two rounds of the demo frame's poll cycle (about 9 s each over Telnet).
settle=20

pictures() {
  shot tessivar-demo.png
  shot input-card.png --open "Input 5"
  shot output-card.png --open "Output 3"
  shot output-option.png --open "Output 2" --press btnOutputOption
  shot matrix-card.png --demo-frame sim/frames/full.json --open "Matrix 1"
  shot power-supply.png --open "Power 1"
  shot fan-controller.png --open "Fan Controller 2"
  shot frame-controller-status.png --open "Frame Controller Status"
  shot output-monitor.png --open "Output Monitor"
  shot config-reclock.png --open "Output Reclock Rate Selection"
  shot config-converter-range.png --open "HD To SD Converter Card Option Selection"
  shot config-converter-summary.png --open "Output 6" --press btnConverterOptions
  shot config-converter-port.png --open "Output 6" --press btnConverterOptions --press row:1
  shot config-watchdog.png --open "Matrix Watchdog"
  shot config-watchdog-diagnostics.png --demo-frame sim/frames/small.json \
    --open "Matrix Watchdog" --press btnDiagnostics
  shot switch-panel.png --open "Router/Switch Status" --press cmdGetStatus --press cmdMoveStatus
  # names:DIR imports DIR/inputs.csv and DIR/outputs.csv, protect:N protects output N and
  # cell:IN,OUT clicks a crosspoint of the crosspoint view.
  shot switch-panel-names.png --open "Router/Switch Status" --press names:docs/names \
    --press protect:1 --press cmdGetStatus
  shot xy-crosspoints.png --open "XY Crosspoints" --press names:docs/names --press protect:1 \
    --press cmdGetStatus --press cmdZoomIn --press cmdZoomIn --press cell:33,9 \
    --press cell:18,12
  shot xy-crosspoints-full.png --demo-frame sim/frames/full.json --open "XY Crosspoints" \
    --press cmdGetStatus --press cmdFit
  shot port-names.png --open "Input and Output Names" --press names:docs/names \
    --press protect:1
  shot summary-power.png --open "Power Supplies"
  shot comm-summary.png --open "Communications Summary"
  shot command-line.png --open "Command Line" --press text:txtCommand=AL --press cmdSend \
    --press text:txtCommand=VE --press cmdSend

  drilled summary-inputs.png "2:errors input 3 4" "2:temp input 6 85" "2:offline input 2" \
    -- --open "Inputs"
  drilled awareness.png "2:temp output 3 88" "2:rail output 2 2 bad" "2:offline output 5" \
    -- --open "Outputs"
  drilled events.png "2:offline input 2" "2:offline output 3" "12:online input 2" \
    "12:online output 3" -- --open Events
  drilled output-card-hot.png "20:temp output 3 88" -- --open "Output 3"
  drilled trend-temperature.png "20:temp output 3 64" "50:temp output 3 71" \
    -- --open "Output 3"
  drilled trend-power-summary.png "20:temp power 3 60" "50:temp power 3 44" \
    -- --open "Power Supplies" --press choose:cboQuantity=Temperature

  frames facility-overview.png 3 "4:2:offline output 3" --
  frames two-frame-tree.png 2 -- --open "b: Output 3"

  prometheus_pages monitor-prometheus-graph.png monitor-prometheus-alerts.png
}

wanted=()
listing=false
for arg in "$@"; do
  if [ "$arg" = --list ]; then listing=true; else wanted+=("${arg%.png}"); fi
done

# True when the picture is to be made now; with --list it is only named.
take() {
  if $listing; then
    echo "docs/$1"
    return 1
  fi
  [ ${#wanted[@]} -eq 0 ] || [[ " ${wanted[*]} " =~ " ${1%.png} " ]]
}

need() { # commands and the Debian packages that bring them: COMMAND:PACKAGE ...
  local missing=() pair
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "screenshot: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() { # targets
  local target
  for target in "$@"; do
    [ -x "build/dev/src/$target" ] && continue
    cmake --preset dev >/dev/null
    cmake --build --preset dev --target "$target"
  done
}

# Waits up to SECONDS for a line matching PATTERN in FILE, while process PID runs.
await_line() {
  local file=$1 pattern=$2 seconds=$3 pid=$4 i
  for ((i = 0; i < seconds * 10; i++)); do
    grep -q -- "$pattern" "$file" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Sends one drill to a control port and says what the frame answered unless it is "OK".
drill() {
  local port=$1 line=$2 reply="" fd
  exec {fd}<>"/dev/tcp/127.0.0.1/$port"
  printf '%s\n' "$line" >&"$fd"
  read -r -t 5 reply <&"$fd" || true
  exec {fd}>&-
  reply=${reply%$'\r'}
  [ "$reply" = OK ] || echo "screenshot: \"$line\" answered \"$reply\"" >&2
}

shot() {
  local name=$1
  shift
  take "$name" || return 0
  echo "docs/$name"
  xvfb-run -a -s "-screen 0 ${screen}x24" \
    build/dev/src/tessivar --demo "$@" --screenshot "docs/$name" >/dev/null
}

drilled() {
  local name=$1
  shift
  local drills=()
  while [ "$1" != -- ]; do
    drills+=("$1")
    shift
  done
  shift
  take "$name" || return 0
  echo "docs/$name"
  local last=0 d
  for d in "${drills[@]}"; do
    ((${d%%:*} > last)) && last=${d%%:*}
  done
  local log
  log=$(mktemp)
  # The picture waits at its last press while the drills act.
  xvfb-run -a -s "-screen 0 ${screen}x24" \
    build/dev/src/tessivar --demo "$@" --press "wait:$(((last + settle) * 1000))" \
    --screenshot "docs/$name" >"$log" &
  local pid=$!
  if ! await_line "$log" "control port" 60 "$pid" || ! await_line "$log" "pressing wait:" 120 "$pid"; then
    echo "screenshot: the console did not come up for $name:" >&2
    cat "$log" >&2
    kill "$pid" 2>/dev/null || true
    rm -f "$log"
    return 1
  fi
  local port
  port=$(sed -n 's/.*control port \([0-9]*\).*/\1/p' "$log" | head -1)
  local start=$SECONDS
  for d in "${drills[@]}"; do
    while ((SECONDS - start < ${d%%:*})); do sleep 0.2; done
    drill "$port" "${d#*:}"
  done
  wait "$pid"
  rm -f "$log"
}

frames() {
  local name=$1 count=$2
  shift 2
  local drills=()
  while [ "$1" != -- ]; do
    drills+=("$1")
    shift
  done
  shift
  take "$name" || return 0
  echo "docs/$name"
  local work
  work=$(mktemp -d)
  build/dev/sim/tessivar-framesim --frame sim/frames/demo.json --copies "$count" \
    --control-port 0 --log /dev/null >"$work/ports" &
  local simulator=$!
  if ! await_line "$work/ports" "^frame $count control port" 30 "$simulator"; then
    echo "screenshot: the simulator did not serve $count frames for $name" >&2
    kill "$simulator" 2>/dev/null || true
    rm -rf "$work"
    return 1
  fi
  local labels=(a b c d e f g h) connects=() k
  for ((k = 1; k <= count; k++)); do
    connects+=(--connect "${labels[k - 1]}=telnet://127.0.0.1:$(sed -n "s/^frame $k telnet port //p" "$work/ports")")
  done
  # The console's settings go to the scratch folder, never the operator's.
  XDG_CONFIG_HOME="$work" XDG_DATA_HOME="$work" xvfb-run -a -s "-screen 0 ${screen}x24" \
    build/dev/src/tessivar "${connects[@]}" "$@" --screenshot "docs/$name" >/dev/null &
  local pid=$!
  local start=$SECONDS d rest
  for d in "${drills[@]}"; do
    while ((SECONDS - start < ${d%%:*})); do sleep 0.2; done
    rest=${d#*:}
    drill "$(sed -n "s/^frame ${rest%%:*} control port //p" "$work/ports")" "${rest#*:}"
  done
  wait "$pid"
  kill "$simulator" 2>/dev/null || true
  wait "$simulator" 2>/dev/null || true
  rm -rf "$work"
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

http_ok() {
  python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=2)' "$1" \
    2>/dev/null
}

# Prometheus with deploy/'s configuration and rules, scraping the monitor on the demo frame:
# output card 3 goes offline, the alert fires (its page is taken), the card comes back a
# minute later (the graph is taken, the minute out plain in it).
prometheus_pages() {
  local graph=$1 alerts=$2
  local make_graph=false make_alerts=false
  take "$graph" && make_graph=true
  take "$alerts" && make_alerts=true
  $make_graph || $make_alerts || return 0
  need prometheus:prometheus chromium:chromium python3:python3
  build tessivar-monitor
  local work
  work=$(mktemp -d)
  local mport pport
  mport=$(free_port)
  pport=$(free_port)
  sed "s/127.0.0.1:9187/127.0.0.1:$mport/" deploy/prometheus.yml >"$work/prometheus.yml"
  cp deploy/tessivar-alerts.yml "$work/"
  build/dev/src/tessivar-monitor --demo --listen "127.0.0.1:$mport" >"$work/monitor.log" 2>&1 &
  local monitor=$!
  # From its folder, so its pages name the rules file as deploy/ does.
  (cd "$work" && exec prometheus --config.file=prometheus.yml --storage.tsdb.path=data \
    --web.listen-address="127.0.0.1:$pport" >prometheus.log 2>&1) &
  local server=$!
  local url="http://127.0.0.1:$pport"
  local i
  for ((i = 0; i < 300; i++)); do
    http_ok "$url/-/ready" && break
    sleep 0.1
  done
  if ! await_line "$work/monitor.log" "control port" 30 "$monitor" || ! http_ok "$url/-/ready"; then
    echo "screenshot: the monitor or Prometheus did not come up:" >&2
    cat "$work/monitor.log" "$work/prometheus.log" >&2
    kill "$monitor" "$server" 2>/dev/null || true
    return 1
  fi
  local control
  control=$(sed -n 's/.*control port \([0-9]*\).*/\1/p' "$work/monitor.log" | head -1)
  page() { # name, path
    echo "docs/$1"
    chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1280,800 \
      --virtual-time-budget=10000 --screenshot="docs/$1" "$url$2" >/dev/null 2>&1
  }
  sleep 30 # a baseline of scrapes with every card online
  drill "$control" "offline output 3"
  sleep 30 # a poll round, a scrape and an evaluation: the alert fires
  $make_alerts && page "$alerts" "/classic/alerts"
  sleep 30
  drill "$control" "online output 3"
  sleep 20
  $make_graph &&
    page "$graph" '/classic/graph?g0.expr=tessivar_card_online%7Bkind%3D%22output%22%7D&g0.tab=0&g0.range_input=5m'
  kill "$monitor" "$server" 2>/dev/null || true
  wait "$monitor" "$server" 2>/dev/null || true
  rm -rf "$work"
}

if ! $listing; then
  need xvfb-run:xvfb xauth:xauth python3:python3
  build tessivar
  if [ ! -x build/dev/sim/tessivar-framesim ]; then
    cmake --preset dev >/dev/null
    cmake --build --preset dev --target tessivar-framesim
  fi
  mkdir -p docs
fi
pictures
