#!/usr/bin/env bash
# Installs, builds (Release) and runs the first-sync benchmark: 100,000 data
# rows from the in-process cloud stand-in over loopback HTTP into a fresh
# local database through the restart chain, beside the bare insert of the
# same rows. Extra arguments go to the benchmark (--rows N, --no-probe,
# --probe-ms MS, --no-phases, --keep DIR). Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target sorvanto_bench_erstabgleich
exec ./build-bench/bench/sorvanto_bench_erstabgleich "$@"
