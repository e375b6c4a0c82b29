#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted as .clang-format says. Fails as well when
# the tracked files cannot be listed (no git, not a checkout): a check of nothing is no pass.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! listing=$(git ls-files '*.cpp' '*.h' 2>&1); then
  echo "check-format: cannot list the tracked files: $listing" >&2
  exit 1
fi
if [ -z "$listing" ]; then
  echo "check-format: no tracked C++ files to check in $(pwd)" >&2
  exit 1
fi
mapfile -t files <<<"$listing"
clang-format --dry-run --Werror "${files[@]}"
