#!/usr/bin/env bash
# Fails on a C++ file of the repository that differs from .clang-format, and
# names it. Mend one with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }
bad=0
while IFS= read -r -d '' f; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "$f: differs from .clang-format (clang-format -i $f)"
    bad=1
  fi
done < <(git ls-files -z -- '*.cpp' '*.h')
if [ "$bad" -ne 0 ]; then
  echo "check-format: a file differs from the house format (see above)" >&2
  exit 1
fi
