#!/usr/bin/env bash
# Installs, builds (Release) and runs a benchmark. Not part of the tests.
#
#   bash scripts/bench.sh [ARGS]           the first-sync benchmark: 100,000
#       data rows from the in-process cloud stand-in over loopback HTTP into a
#       fresh local database through the restart chain, beside the bare insert
#       of the same rows (--rows N, --no-probe, --probe-ms MS, --no-phases,
#       --json, --keep DIR, --trace RUN)
#   bash scripts/bench.sh --browse [ARGS]  the browsing benchmark: a local
#       database of 100,000 + 10,000 records and a journal of 2,000 rows,
#       browsed and searched through the list form under the offscreen
#       platform (--records N, --second N, --journal N, --repeat N,
#       --pause-ms MS, --burst-ms MS, --word W, --words "W1 W2", --split,
#       --no-sql, --no-form, --no-copy, --mmap MB, --keep DIR)
#   bash scripts/bench.sh --vollabgleich [ARGS]  the records list while a
#       run writes a company of 300,000 records (a due full
#       resynchronisation, a first sync): when the list shows records, the
#       run with and without the list open (--rows N, --shot FILE.png,
#       --no-first-sync, --no-full)
set -euo pipefail
cd "$(dirname "$0")/.."
ziel=sorvanto_bench_erstabgleich
if [[ "${1:-}" == "--browse" ]]; then
  ziel=sorvanto_bench_browse
  shift
elif [[ "${1:-}" == "--vollabgleich" ]]; then
  ziel=sorvanto_bench_vollabgleich_anzeige
  shift
fi
bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"${JOBS:-$(nproc)}" --target "$ziel"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "./build-bench/bench/$ziel" "$@"
