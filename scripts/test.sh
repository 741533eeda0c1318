#!/usr/bin/env bash
# Installs, builds and runs every test. The tests start the servers they need
# themselves (the cloud stand-in in-process, the FTP server as a child process).
#
#   bash scripts/test.sh          the build in build/ and the whole suite
#   bash scripts/test.sh asan     the same suite built with AddressSanitizer and
#                                 UndefinedBehaviorSanitizer in build-asan/; the
#                                 first memory error, leak or undefined
#                                 behaviour fails the test it happens in
#
# JOBS sets the number of build and test jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
art="${1:-normal}"
bash scripts/install-deps.sh
# An include that points up a layer fails before anything is built (the
# check runs the compiler's preprocessor, so after the installation).
bash scripts/check-layers.sh
# A C++ file that differs from .clang-format fails before the build too.
bash scripts/check-format.sh
jobs="${JOBS:-$(nproc)}"

case "$art" in
  normal)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$jobs"
    cd build
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"
    ;;
  asan)
    flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
    cmake --build build-asan -j"$jobs"
    supp="$PWD/.ci/lsan.supp"
    # Every process the tests start (the program, the sync child) inherits these.
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1"
    export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    cd build-asan
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"
    ;;
  *)
    echo "usage: bash scripts/test.sh [asan]" >&2
    exit 2
    ;;
esac
