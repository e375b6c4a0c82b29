#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzzer, SECONDS in all (default 60) shared evenly
# between them. Fails on any crash, hang, sanitizer report or oversized allocation.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
fuzzers=(reply_fuzzer alarm_fuzzer scratchpad_fuzzer)
scripts/setup.sh fuzz "${fuzzers[@]}" # installs clang and its fuzzer runtime when missing, then builds
each=$(( (seconds + ${#fuzzers[@]} - 1) / ${#fuzzers[@]} ))
for fuzzer in "${fuzzers[@]}"; do
  corpus="build/fuzz/corpus/$fuzzer"
  mkdir -p "$corpus"
  dict=()
  [ -f "fuzz/${fuzzer%_fuzzer}.dict" ] && dict=(-dict="fuzz/${fuzzer%_fuzzer}.dict")
  build/fuzz/fuzz/"$fuzzer" "$corpus" "${dict[@]}" -max_total_time="$each" -max_len=8192 \
      -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 -print_final_stats=1 \
      -artifact_prefix=build/fuzz/"$fuzzer"-
done
