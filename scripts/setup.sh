#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and
# builds one CMake preset. Safe to run again: it does nothing that is already done.
#   scripts/setup.sh [preset [target...]]      (default preset: dev, all targets)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
shift || true

# Qt Charts needs the OpenGL module's CMake files, which Debian 12's qt6-charts-dev does not
# pull in by itself.
packages=(
  g++ cmake ninja-build pkg-config clang-format git ccache
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libtelnet-dev nlohmann-json3-dev
  # tessivar-monitor: its HTTP endpoint and TLS, its web configuration, bcrypt, systemd
  libmicrohttpd-dev libgnutls28-dev libyaml-cpp-dev libcrypt-dev libsystemd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  locales
)
# The Debian package and its check (Package.Debian, scripts/package.sh): dpkg-shlibdeps
# computes its dependencies and needs file; lintian judges it. groff renders the manual pages
# their check reads (ManualPage.*).
packages+=(dpkg-dev file lintian groff-base)
[ "$preset" = fuzz ] && packages+=(clang libclang-rt-14-dev)
# The thread checker's runtime. g++ brings it today through libgcc-12-dev; named here so the
# tsan build never depends on that staying so.
[ "$preset" = tsan ] && packages+=(libtsan2)
# The access code in the desktop's keyring, and the keyring its test runs on a private bus.
packages+=(qtkeychain-qt6-dev gnome-keyring dbus-daemon dbus-bin)
# The monitor's test with the real parts: Prometheus and promtool, systemd's unit checker for
# the service file (the prometheus package's own service is not needed), and openssl for the
# certificates of its TLS scrape.
packages+=(python3 prometheus systemd openssl)
# bench/run: the telnetlib peer, instruction counts, pinning to one core.
[ "$preset" = release ] && packages+=(python3 valgrind util-linux)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number readers are tested under a locale whose decimal point is ",".
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  $sudo localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi

# Every compile goes through ccache (CMakeLists.txt). Paths inside the checkout are hashed
# relative to the build folder, so trees of the same flags (release and package) share their
# objects; a base folder set by the caller (one shared by several checkouts) is kept.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
cmake --preset "$preset" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build --preset "$preset" --target "$@"
else
  cmake --build --preset "$preset"
fi
