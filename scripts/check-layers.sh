#!/usr/bin/env bash
# Fails when an #include in src/ or cloud/ points up a layer or sideways
# between siblings. The layers, lowest first:
#
#   platform -> tables -> store -> sync | records -> app (and src/main.cpp)
#
# sync and records are siblings and include neither each other; the
# platform's UI part (platform/ui) is for records and app only; the cloud
# stand-in takes only tables and platform from the client. tests/ and
# bench/ may include anything and are not checked.
#
#   bash scripts/check-layers.sh [root]     root: the source tree (default: this one)
#
# Prints file:line and the include for every offending line, and exits 1 when
# there is one.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

# The folders a folder's files may include, itself included.
erlaubt() {
  case "$1" in
    platform) echo "platform" ;;
    platform/ui) echo "platform platform/ui" ;;
    tables) echo "platform tables" ;;
    store) echo "platform tables store" ;;
    sync) echo "platform tables store sync" ;;
    records) echo "platform platform/ui tables store records" ;;
    app | .) echo "platform platform/ui tables store sync records app" ;;
    cloud) echo "platform tables cloud" ;;
    *) echo "?" ;;
  esac
}

fehler=0
while IFS= read -r treffer; do
  f="${treffer%%:*}"
  rest="${treffer#*:}"
  zeile="${rest%%:*}"
  text="${rest#*:}"
  [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]+)[\>\"] ]] || continue
  name="${BASH_REMATCH[1]}"
  if [[ "$f" == cloud/* ]]; then
    ordner=cloud
  else
    ordner="${f#src/}"
    ordner="${ordner%/*}"
    [[ "$ordner" == *.* ]] && ordner=. # src/main.cpp
  fi
  if [[ "$name" == *..* ]]; then
    echo "$f:$zeile: #include \"$name\": a path out of the folder; name the layer's folder instead" >&2
    fehler=1
    continue
  fi
  # The project folder the include names; none for a header of the system
  # or a library ("QString", "sqlite3.h", "openssl/evp.h").
  case "$name" in
    platform/ui/*) z=platform/ui ;;
    platform/* | tables/* | store/* | sync/* | records/* | app/* | cloud/*) z="${name%%/*}" ;;
    *) continue ;;
  esac
  ok=" $(erlaubt "$ordner") "
  if [[ "$ok" != *" $z "* ]]; then
    echo "$f:$zeile: #include \"$name\": $ordner may not include $z (allowed:${ok% })" >&2
    fehler=1
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' src cloud | sort -t: -k1,1 -k2,2n)

if [[ $fehler -ne 0 ]]; then
  echo "check-layers: an include points up a layer or across to a sibling (see above)" >&2
  exit 1
fi
echo "check-layers: every include of src/ and cloud/ keeps to its layer"
