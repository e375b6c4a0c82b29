#!/usr/bin/env bash
# Soak: the console (offscreen, boxes answered by the operator's stand-in) polls the simulated
# demo frame while random fault drills hit the link, for MINUTES (default 60). Reports
# crashes, hangs (no command reaching the controller for 65 s), processor time and resident
# memory, and fails when the console crashed, hung or grew by 5 MB or more.
#   scripts/soak.sh [minutes]          SOAK_BUILD=build/release scripts/soak.sh 60
# Not a CI step: it runs for the time it is given.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
build=${SOAK_BUILD:-build/dev}
hang_limit=65
growth_limit_kb=$((5 * 1024))
[ -x "$build/src/tessivar" ] && [ -x "$build/sim/tessivar-framesim" ] || scripts/setup.sh dev

work=$(mktemp -d /tmp/tessivar-soak.XXXXXX)
sim_pid="" console_pid=""
cleanup() {
  [ -n "$console_pid" ] && kill "$console_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

"$build/sim/tessivar-framesim" --frame sim/frames/demo.json --telnet-port 0 --control-port 0 \
  --log "$work/commands.log" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^control port' "$work/sim.out" 2>/dev/null && break
  sleep 0.1
done
telnet_port=$(awk '/^telnet port/ {print $3}' "$work/sim.out")
control_port=$(awk '/^control port/ {print $3}' "$work/sim.out")
[ -n "$telnet_port" ] && [ -n "$control_port" ] || { echo "soak: the simulator did not start" >&2; exit 1; }

# The console keeps its settings in the soak's own folder, not the user's.
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  QT_QPA_PLATFORM=offscreen "$build/src/tessivar" --connect "telnet://127.0.0.1:$telnet_port" \
  --answer-boxes "$work/boxes.log" >"$work/console.out" 2>&1 &
console_pid=$!

drill() { # one line on the control port; the answer is logged
  local answer=""
  if exec 3<>"/dev/tcp/127.0.0.1/$control_port"; then
    printf '%s\n' "$1" >&3
    IFS= read -r -t 5 answer <&3 || true
    exec 3>&-
  fi
  printf '%s %s -> %s\n' "$(date +%T)" "$1" "$answer" >>"$work/drills.log"
  drills=$((drills + 1))
}

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$console_pid/status" 2>/dev/null || echo 0; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$console_pid/stat" 2>/dev/null || echo 0; }

pick() { # sets picked to a random one of the arguments
  local all=("$@")
  picked=${all[RANDOM % ${#all[@]}]}
}

# One fault episode: (drill to start it, drill to end it), held for a random time.
episode() {
  local card n=$((RANDOM % 8 + 1))
  pick input output matrix
  card="$picked $n"
  pick STANDBY SINGLE
  case $((RANDOM % 16)) in
  0) start="offline $card" stop="online $card" ;;
  1) start="delay $((5500 + RANDOM % 3000))" stop="delay 0" ;;
  2) start="trickle $((50 + RANDOM % 400))" stop="trickle 0" ;;
  3) start="splitprompt $((100 + RANDOM % 2000))" stop="splitprompt 0" ;;
  4) start="silent on" stop="silent off" ;;
  5) start="noprompt on" stop="noprompt off" ;;
  6) start="drop" stop="faults clear" ;;
  7) start="drop next" stop="faults clear" ;;
  8) start="garbage $((RANDOM % 400 + 1))" stop="faults clear" ;;
  9) start="echo on" stop="echo off" ;;
  10) start="commerror $card on" stop="commerror $card off" ;;
  11) start="errors $card $((RANDOM % 9 + 1))" stop="faults clear" ;;
  12) start="alarm raise fan PWR $((RANDOM % 4 + 1)) FAN FAIL" stop="alarm clear" ;;
  13) start="state $picked" stop="state ACTIVE" ;;
  14) start="power output $n off" stop="power output $n on" ;;
  15) start="temp controller $((40 + RANDOM % 40))" stop="temp controller 35" ;;
  esac
}

drills=0 hangs=0 crashed=0
began=$(date +%s)
ends=$((began + minutes * 60))
warmup=$((minutes * 60 / 20)) # RSS is counted from here: the first reading of the frame is done
[ "$warmup" -gt 120 ] && warmup=120
rss_start="" rss_max=0 last_change=$began last_size=0 episode_end=0 stop=""
echo "soak: $minutes min in $work (telnet $telnet_port, control $control_port)"

while [ "$(date +%s)" -lt "$ends" ]; do
  sleep 5
  now=$(date +%s)
  if ! kill -0 "$console_pid" 2>/dev/null; then
    crashed=1
    echo "soak: the console ended at $((now - began)) s" >&2
    break
  fi
  rss=$(rss_kb)
  [ "$rss" -gt "$rss_max" ] && rss_max=$rss
  [ -z "$rss_start" ] && [ $((now - began)) -ge "$warmup" ] && rss_start=$rss && cpu_start=$(cpu_ticks) && cpu_from=$now
  size=$(stat -c %s "$work/commands.log" 2>/dev/null || echo 0)
  if [ "$size" != "$last_size" ]; then
    last_size=$size last_change=$now
  elif [ $((now - last_change)) -ge "$hang_limit" ]; then
    hangs=$((hangs + 1)) last_change=$now
    echo "soak: no command for $hang_limit s at $((now - began)) s" >&2
  fi
  if [ "$now" -ge "$episode_end" ]; then
    [ -n "$stop" ] && drill "$stop"
    drill "faults clear"
    episode
    drill "$start"
    episode_end=$((now + 5 + RANDOM % 40))
  fi
done
[ -n "$stop" ] && drill "$stop"
drill "faults clear"

rss_end=$(rss_kb)
cpu_end=$(cpu_ticks)
hz=$(getconf CLK_TCK)
[ -z "$rss_start" ] && rss_start=$rss_end cpu_start=$cpu_end cpu_from=$(date +%s)
span=$(($(date +%s) - cpu_from))
[ "$span" -lt 1 ] && span=1
commands=$(wc -l <"$work/commands.log")
# Gaps between consecutive commands as the controller saw them (its monotonic time stamps).
longest=$(awk 'NR > 1 { d = $1 - t; if (d > m) m = d } { t = $1 } END { printf "%.1f", m }' \
  "$work/commands.log")
log_hangs=$(awk -v lim="$hang_limit" 'NR > 1 && $1 - t > lim { n++ } { t = $1 } END { print n + 0 }' \
  "$work/commands.log")
[ "$log_hangs" -gt "$hangs" ] && hangs=$log_hangs
boxes=$(wc -l <"$work/boxes.log" 2>/dev/null || echo 0)
growth=$((rss_end - rss_start))

cat <<EOF
soak report ($minutes min, demo frame over Telnet, work folder $work)
  drills run:           $drills
  commands received:    $commands (longest gap $longest s)
  boxes answered:       $boxes
  crashes:              $crashed
  hangs (>= $hang_limit s):      $hangs
  CPU after warm-up:    $(awk -v t=$((cpu_end - cpu_start)) -v hz="$hz" -v s="$span" \
  'BEGIN { printf "%.1f s over %d s (%.2f %%)", t / hz, s, 100 * t / hz / s }')
  RSS:                  start $rss_start kB (after ${warmup} s), end $rss_end kB, max $rss_max kB, growth $growth kB
EOF
if [ "$crashed" -ne 0 ] || [ "$hangs" -ne 0 ] || [ "$growth" -ge "$growth_limit_kb" ]; then
  echo "soak: FAILED"
  exit 1
fi
echo "soak: passed"
