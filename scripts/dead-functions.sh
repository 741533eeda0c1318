#!/usr/bin/env bash
# Lists the functions of src/, cloud/, tests/ and bench/ that no program
# calls. It builds everything into a folder of its own with one section per
# function (-O0, so nothing is inlined away) and links with --gc-sections: a
# function whose section the linker dropped from every program is dead.
#
#   bash scripts/dead-functions.sh [build folder]     default: build-gc
#
# Prints "dead" or "tests-only" (src/ code that only tests keep alive), the
# place and the function. What it cannot see, to be checked by hand:
#   - inline functions in headers that nothing uses are never emitted;
#   - Qt slots and invokables are kept by moc's tables whether or not
#     anything connects to them;
#   - virtual functions are kept by their class's vtable;
#   - a declaration without a definition emits nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-gc}"

cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Gc \
    -DCMAKE_CXX_FLAGS="-O0 -g1 -ffunction-sections -fdata-sections" \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,--gc-sections" \
    ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
cmake --build "$out" -j"${JOBS:-4}" >/dev/null

python3 - "$out" "$root" <<'EOF'
import os, re, subprocess, sys

build, root = sys.argv[1], os.path.realpath(sys.argv[2])
# The programs whose use makes a function live; tests keep only src/ code
# alive "for tests", and the stand-in and the fixtures for good.
main = {'sorvanto', 'sorvanto_cloud_server'}

objects, programs = [], []
for folder, _, files in os.walk(build):
    for f in files:
        p = os.path.join(folder, f)
        if f.endswith('.o'):
            if 'CMakeFiles/CMake' not in p and 'mocs_compilation' not in f and not f.startswith('qrc_'):
                objects.append(p)
        elif os.access(p, os.X_OK) and os.path.isfile(p):
            with open(p, 'rb') as h:
                if h.read(4) == b'\x7fELF':
                    programs.append(p)

def symbols(path, *flags):
    return subprocess.run(['nm', '--defined-only', *flags, path], capture_output=True, text=True).stdout.splitlines()

kept, kept_main = set(), set()
for p in programs:
    names = {l.split()[2] for l in symbols(p) if len(l.split()) >= 3}
    kept |= names
    if os.path.basename(p) in main:
        kept_main |= names

found = {}
for o in objects:
    for line in symbols(o, '-l'):
        m = re.match(r'^[0-9a-f]+ [TtWw] (\S+)\t(.*):(\d+)$', line)
        if not m:
            continue
        sym, path, number = m.groups()
        path = os.path.realpath(path)
        if not path.startswith(root + '/') or sym in kept_main:
            continue
        rel = path[len(root) + 1:]
        if sym in kept and not rel.startswith('src/'):
            continue
        found.setdefault(sym, ('tests-only' if sym in kept else 'dead', f'{rel}:{number}'))

readable = subprocess.run(['c++filt'], input='\n'.join(found), capture_output=True, text=True).stdout.splitlines()
for (kind, where), name in sorted(zip(found.values(), readable)):
    print(f'{kind}\t{where}\t{name}')
EOF
