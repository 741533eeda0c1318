#!/usr/bin/env bash
# Fails when an #include in src/ or cloud/ points up a layer or sideways
# between siblings. The rules are those of cmake/Layers.cmake, the table the
# build also gives each library its header folders from:
#
#   platform -> tables -> store -> sync | records -> app (and src/main.cpp)
#
# Two passes over every .h and .cpp of src/ and cloud/:
#   - each #include line as written: names its file and line, and refuses
#     any path with ".." in it (a relative path out of the folder compiles,
#     as the compiler looks beside the including file first);
#   - the headers the preprocessor reaches, with macros expanded and lines
#     joined, so an include behind a macro or across a line continuation is
#     caught too. Only the project's own headers are looked at: the system's
#     and the libraries' are left out (-nostdinc) and count as missing.
# tests/ and bench/ may include anything and are not checked.
#
#   bash scripts/check-layers.sh [root]     root: the source tree (default: this one)
#
# Prints each offending include and exits 1 when there is one; exits 2 when
# the rules cannot be read or the preprocessor fails.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"
root_abs="$(pwd -P)"

# The rules: "folder: the folders it may include".
declare -A erlaubt=()
regeln=cmake/Layers.cmake
if [[ -f "$regeln" ]]; then
  while IFS= read -r zeile; do
    if [[ "$zeile" =~ ^[[:space:]]*\"([a-z/]+):[[:space:]]*([a-z/ ]*)\"[[:space:]]*$ ]]; then
      erlaubt["${BASH_REMATCH[1]}"]="${BASH_REMATCH[2]}"
    fi
  done <"$regeln"
fi
if [[ ${#erlaubt[@]} -eq 0 ]]; then
  echo "check-layers: no layer rules in $root/$regeln" >&2
  exit 2
fi

# A path with "." and "x/.." taken out, into $norm; ".." left at the front
# when it leads out of the tree. (Results in variables, not on stdout: a
# subshell per header would make the check take minutes.)
normal() {
  local -a teile=() aus=()
  local t
  IFS=/ read -ra teile <<<"$1"
  for t in "${teile[@]}"; do
    case "$t" in
      '' | .) ;;
      ..)
        if [[ ${#aus[@]} -gt 0 && "${aus[-1]}" != .. ]]; then
          unset 'aus[-1]'
        else
          aus+=(..)
        fi
        ;;
      *) aus+=("$t") ;;
    esac
  done
  local IFS=/
  norm="${aus[*]}"
}

# Into $schicht: the layer a path of the tree, or an include name that was
# not found, belongs to; "" for the system's and the libraries' headers,
# ".." for a path out of the tree.
schicht() {
  local p="$1"
  schicht=
  [[ "$p" == "$root_abs"/* ]] && p="${p#"$root_abs"/}"
  [[ "$p" == /* ]] && return 0
  if [[ "$p" == *..* || "$p" == ./* || "$p" == */./* || "$p" == *//* ]]; then
    normal "$p"
    p="$norm"
  fi
  case "$p" in
    ..*) schicht=.. ;;
    src/platform/ui/*) schicht=platform/ui ;;
    src/*/*)
      p="${p#src/}"
      schicht="${p%%/*}"
      ;;
    src/*) schicht=app ;; # main.cpp
    cloud/*) schicht=cloud ;;
    platform/ui/*) schicht=platform/ui ;;
    */*)
      local erster="${p%%/*}"
      [[ -n "${erlaubt[$erster]+x}" ]] && schicht="$erster"
      ;;
  esac
  return 0
}

darf() {
  [[ " ${erlaubt[$1]:-} " == *" $2 "* ]]
}

fehler=0
declare -A gemeldet=() # "file layer" already reported

# 1. The include lines as written.
while IFS= read -r treffer; do
  f="${treffer%%:*}"
  rest="${treffer#*:}"
  zeile="${rest%%:*}"
  text="${rest#*:}"
  [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]+)[\>\"] ]] || continue
  name="${BASH_REMATCH[1]}"
  schicht "$f"
  von="$schicht"
  if [[ "$name" == *..* ]]; then
    echo "$f:$zeile: #include \"$name\": a path out of the folder; name the layer's folder instead" >&2
    fehler=1
    schicht "${f%/*}/$name"
    gemeldet["$f $schicht"]=1
    continue
  fi
  schicht "$name"
  z="$schicht"
  [[ -z "$z" ]] && continue
  if ! darf "$von" "$z"; then
    echo "$f:$zeile: #include \"$name\": $von may not include $z (allowed: ${erlaubt[$von]:-nothing})" >&2
    fehler=1
    gemeldet["$f $z"]=1
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' src cloud | sort -t: -k1,1 -k2,2n)

# 2. What the preprocessor reaches. A header that is not found is listed as
# it was named (-MG), so one that the build would not find either still
# names its folder.
mapfile -t dateien < <(find src cloud -name '*.h' -o -name '*.cpp' | sort)
cxx="${CXX:-g++}"
if ! abh="$("$cxx" -std=c++20 -x c++ -nostdinc -nostdinc++ -M -MG -Isrc -I. "${dateien[@]}")"; then
  echo "check-layers: the preprocessor could not read the sources (see above)" >&2
  exit 2
fi
while IFS= read -r regel; do
  [[ "$regel" == *:* ]] || continue
  read -ra teile <<<"${regel#*:}"
  [[ ${#teile[@]} -gt 0 ]] || continue
  f="${teile[0]}"
  schicht "$f"
  von="$schicht"
  for kopf in "${teile[@]:1}"; do
    schicht "$kopf"
    z="$schicht"
    [[ -z "$z" || -n "${gemeldet["$f $z"]+x}" ]] && continue
    if [[ "$z" == .. ]]; then
      echo "$f: includes \"$kopf\": a path out of the folder; name the layer's folder instead" >&2
    elif ! darf "$von" "$z"; then
      echo "$f: includes \"$kopf\" (directly or through a header, maybe behind a macro or a line continuation): $von may not include $z (allowed: ${erlaubt[$von]:-nothing})" >&2
    else
      continue
    fi
    fehler=1
    gemeldet["$f $z"]=1
  done
done < <(sed -e ':a' -e '/\\$/{N;s/\\\n//;ba}' <<<"$abh")

if [[ $fehler -ne 0 ]]; then
  echo "check-layers: an include points up a layer or across to a sibling (see above)" >&2
  exit 1
fi
echo "check-layers: every include of src/ and cloud/ keeps to its layer"
