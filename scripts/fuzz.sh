#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzzer (libFuzzer with ASan and UBSan): the reply
# decoders, the alarm-text reader, the command channel against a scripted controller and the
# scratchpad and names file readers.
# Fails on any crash, hang, sanitizer report or oversized allocation.
#   scripts/fuzz.sh [SECONDS] [FUZZER...]    SECONDS in all (default 60), shared evenly
#   scripts/fuzz.sh --runs N [FUZZER...]     each fuzzer for N executions
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
runs=""
if [ "${1:-}" = "--runs" ]; then
  runs=$2
  shift 2
elif [ $# -gt 0 ]; then
  seconds=$1
  shift
fi
fuzzers=("$@")
[ ${#fuzzers[@]} -eq 0 ] && fuzzers=(reply_fuzzer alarm_fuzzer channel_fuzzer scratchpad_fuzzer names_fuzzer)
scripts/setup.sh fuzz "${fuzzers[@]}" # installs clang and its fuzzer runtime when missing, then builds
limit="-max_total_time=$(((seconds + ${#fuzzers[@]} - 1) / ${#fuzzers[@]}))"
[ -n "$runs" ] && limit="-runs=$runs"
for fuzzer in "${fuzzers[@]}"; do
  corpus="build/fuzz/corpus/$fuzzer"
  mkdir -p "$corpus"
  dict=()
  [ -f "fuzz/${fuzzer%_fuzzer}.dict" ] && dict=(-dict="fuzz/${fuzzer%_fuzzer}.dict")
  echo "fuzz: $fuzzer ($limit)"
  build/fuzz/fuzz/"$fuzzer" "$corpus" "${dict[@]}" "$limit" -max_len=8192 -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=256 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/"$fuzzer"-
done
