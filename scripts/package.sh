#!/usr/bin/env bash
# Builds the Debian package a facility installs with `apt install ./tessivar_*.deb`: installs
# what is missing, builds the release programs (the package preset: no tests, no benchmarks)
# and packs them with CPack. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
cpack --preset package >/dev/null
ls "$(pwd)"/build/package/tessivar_*.deb
