#!/usr/bin/env bash
# The format check must fail, not pass, when it cannot list the files it is to check.
#   check_format_test.sh PATH/TO/check-format.sh
set -uo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect_failure() { # name, then the command
  local name=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    echo "FAIL: $name: exited 0"
    failures=$((failures + 1))
  elif ! grep -q "check-format:" "$work/out"; then
    echo "FAIL: $name: no reason given:"
    cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

# A machine without git: only the other tools the script uses are on the path.
mkdir -p "$work/bin"
for tool in dirname clang-format; do
  if command -v "$tool" >/dev/null; then ln -s "$(command -v "$tool")" "$work/bin/$tool"; fi
done
expect_failure "without git" env PATH="$work/bin" "$BASH" "$script"

# A copy of the tree that is not a git checkout.
mkdir -p "$work/tree/scripts" "$work/tree/src"
cp "$script" "$work/tree/scripts/"
echo 'int main() { return 0; }' >"$work/tree/src/main.cpp"
expect_failure "outside a checkout" env GIT_CEILING_DIRECTORIES="$work" "$BASH" \
  "$work/tree/scripts/check-format.sh"

echo "$((2 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
