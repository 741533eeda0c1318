#!/bin/bash
# Screenshots and widget trees of every page, on the demo records of the test
# fixture, under the offscreen platform.
#   scripts/pages.sh OUT            writes OUT/<n>_<page>.png and .txt
#   scripts/pages.sh OUT BEFORE     and then compares OUT with an earlier BEFORE
# Build folder: $BUILD (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/pages.sh OUT [BEFORE]}
build=${BUILD:-build}
cmake --build "$build" --target sorvanto_page_snapshots -j"${JOBS:-$(nproc)}" >/dev/null
rm -rf "$out"
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TMPDIR=${TMPDIR:-/tmp} "$build/tests/sorvanto_page_snapshots" "$out" >/dev/null
echo "$(ls "$out" | wc -l) files in $out"
if [ $# -ge 2 ]; then
    before=$2
    if diff -r -q "$before" "$out"; then
        echo "identical to $before"
    else
        echo "DIFFERENT from $before" >&2
        exit 1
    fi
fi
