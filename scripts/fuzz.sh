#!/usr/bin/env bash
# Builds the fuzz preset and runs the fuzz targets (libFuzzer with ASan and UBSan), one after
# the other: reply_fuzzer (every reply decoder) and channel_fuzzer (the command channel
# against a scripted controller). Fails on any crash, hang, sanitizer report or oversized
# allocation.
#   scripts/fuzz.sh [SECONDS] [TARGET...]         each target for SECONDS (default 60)
#   scripts/fuzz.sh --runs N [TARGET...]          each target for N executions
set -euo pipefail
cd "$(dirname "$0")/.."
limit="-max_total_time=60"
if [ "${1:-}" = "--runs" ]; then
  limit="-runs=$2"
  shift 2
elif [ $# -gt 0 ]; then
  limit="-max_total_time=$1"
  shift
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(reply_fuzzer channel_fuzzer)
scripts/setup.sh fuzz "${targets[@]}" # installs clang and its fuzzer runtime when missing, then builds
for target in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "fuzz: $target ($limit)"
  "build/fuzz/fuzz/$target" "$corpus" "$limit" -max_len=8192 -timeout=10 -rss_limit_mb=1024 \
    -malloc_limit_mb=256 -print_final_stats=1 -artifact_prefix="build/fuzz/$target-"
done
