#!/usr/bin/env bash
# Prints a launch parameter ("sorvanto://" and the scrambled text), the one
# argument with which a sibling app starts the client.
#
#   bash scripts/launch-parameter.sh --demo [LIST OBJECT]
#       the demo's sample login (PIN 4772, user Palk), then the record
#       OBJECT of list LIST once it is on the device (1 1: "Bäckerei Sommer")
#   bash scripts/launch-parameter.sh 'PLAIN-TEXT'
#       any plain text: a caller code (KELD or NAVELO) and parts separated
#       by "|", each a key character and its value
#
# For the demo: bash scripts/demo.sh "$(bash scripts/launch-parameter.sh --demo 1 1)"
# The tool is built with the project (build/sorvanto_launchparam; BUILD names
# another build folder); the text reaches it on standard input, so a
# password in it stays out of its process's arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"

usage() {
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

case "${1:-}" in
  --demo)
    [ $# -eq 1 ] || [ $# -eq 3 ] || usage
    text='NAVELO|14772|2palk|3Palk|4palk|58061|67190|76029'
    if [ $# -eq 3 ]; then
      [[ "$2" =~ ^[0-9]+$ && "$3" =~ ^[0-9]+$ ]] || usage
      text+="|L$2|O$3"
    fi
    ;;
  "" | -h | --help) usage ;;
  *)
    [ $# -eq 1 ] || usage
    text=$1
    ;;
esac

tool="$build/sorvanto_launchparam"
if [ ! -x "$tool" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target sorvanto_launchparam >/dev/null
fi
printf '%s' "$text" | "$tool"
