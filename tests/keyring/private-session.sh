#!/usr/bin/env bash
# Runs a test program on a D-Bus session bus of its own, never the user's, so a test can talk
# to a real keyring without touching the one its user keeps secrets in:
#
#   private-session.sh keyring PROGRAM...   a GNOME Keyring daemon on the bus, its login
#                                            keyring made and unlocked without a prompt
#   private-session.sh none PROGRAM...      a bus with no keyring, and none it could start
#   private-session.sh nobus PROGRAM...     no session bus at all (a server)
#
# It fails, never skips, when it cannot set the session up. The program learns the mode from
# TESSIVAR_PRIVATE_SESSION.
set -euo pipefail
mode=${1:?mode: keyring, none or nobus}
shift

need() {
  command -v "$1" >/dev/null || {
    echo "private-session: $1 is not installed (scripts/setup.sh installs it)" >&2
    exit 1
  }
}

dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# A home of its own: the keyring daemon keeps its keyrings there, and nothing can reach the
# user's own session through a display.
export HOME=$dir/home
export XDG_RUNTIME_DIR=$dir/run XDG_DATA_HOME=$dir/home/.local/share
export XDG_CONFIG_HOME=$dir/home/.config XDG_CACHE_HOME=$dir/home/.cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
export TESSIVAR_PRIVATE_SESSION=$mode

# Waits up to 10 s for a condition, in steps of 20 ms.
await() {
  local i
  for i in $(seq 500); do
    if "$@"; then return 0; fi
    sleep 0.02
  done
  return 1
}

case "$mode" in
nobus)
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/no-bus
  ;;
none | keyring)
  need dbus-daemon
  need dbus-send
  # No service directories: the bus starts nothing on demand, so the only keyring on it is
  # the one started here.
  cat >"$dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile 2>"$dir/bus.log" &
  pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus
  if ! await test -S "$dir/bus"; then
    echo "private-session: the bus did not start" >&2
    cat "$dir/bus.log" >&2
    exit 1
  fi
  if [ "$mode" = keyring ]; then
    need gnome-keyring-daemon
    owned() {
      dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'
    }
    # --unlock reads the login keyring's password from standard input and makes the keyring
    # when there is none, so no prompt is ever needed.
    printf 'tessivar-test' |
      gnome-keyring-daemon --foreground --unlock --components=secrets >"$dir/keyring.log" 2>&1 &
    pids+=($!)
    if ! await owned; then
      echo "private-session: the keyring daemon did not come up on the bus" >&2
      cat "$dir/keyring.log" >&2
      exit 1
    fi
  fi
  ;;
*)
  echo "private-session: unknown mode $mode" >&2
  exit 2
  ;;
esac

status=0
"$@" || status=$?
exit "$status"
