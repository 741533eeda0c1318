#!/usr/bin/env bash
# Installs, builds and runs every test. The tests start the servers they need
# themselves (the cloud stand-in in-process, the FTP server as a child process).
#
#   bash scripts/test.sh          the build in build/ and the whole suite
#   bash scripts/test.sh asan     the same suite built with AddressSanitizer and
#                                 UndefinedBehaviorSanitizer in build-asan/; the
#                                 first memory error, leak or undefined
#                                 behaviour fails the test it happens in
#   bash scripts/test.sh tsan     the tests whose threads meet (the list copy,
#                                 runs while the user saves, the downloads,
#                                 the login check) built with ThreadSanitizer
#                                 in build-tsan/; the first data race or lock
#                                 order inversion fails the test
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
  tsan)
    # Each executable and the ctest cases of it that run here. Only these are
    # built: the rest of the suite has no thread of its own to offer.
    tests=(
      records/tst_listenkopie records/tst_kopieaktuell records/tst_kopiegenau
      records/tst_speichernbeilauf records/tst_dateien records/tst_unterschriftabbruch
      sync/tst_seitenvorrat sync/tst_SyncRun sync/tst_DatenAusCloud sync/tst_laufabbruch
      sync/tst_fileupload sync/tst_meintimer store/tst_ftpdownload platform/tst_remotedbleser
      app/tst_login app/tst_runcontrol
    )
    targets=()
    for t in "${tests[@]}"; do targets+=("${t/\//_}"); done
    regex="^($(IFS='|'; echo "${tests[*]}"))(:.*)?$"
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" >/dev/null
    cmake --build build-tsan -j"$jobs" --target "${targets[@]}"
    # Debian's Qt is not built with ThreadSanitizer: our hand-offs through it
    # are marked in the code (src/platform/tsan.h), the memory its own code
    # touches through malloc, free and memmove is left unchecked
    # (ignore_noninstrumented_modules), and what else lies wholly inside Qt,
    # glib or glibc is suppressed in .ci/tsan.supp. A process that QProcess
    # starts (the FTP server) trips the check for threads started after a fork
    # before it reaches its exec; die_after_fork=0 lets it go on.
    supp="$PWD/.ci/tsan.supp"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:ignore_noninstrumented_modules=1:suppressions=$supp:print_suppressions=0"
    cd build-tsan
    # Everything runs several times slower; the few upper time bounds of the
    # tests stretch with it.
    SORVANTO_TEST_ZEITFAKTOR=4 QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" -R "$regex"
    ;;
  *)
    echo "usage: bash scripts/test.sh [asan|tsan]" >&2
    exit 2
    ;;
esac
