#!/usr/bin/env bash
# Installs, builds and runs every test. The tests start the servers they need
# themselves (the cloud stand-in in-process, the FTP server as a child process).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
