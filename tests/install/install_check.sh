#!/usr/bin/env bash
# Installs the build into temporary prefixes and checks what the desktop
# needs to start the client from a "sorvanto://" link:
#  - the program, the .desktop file and the icons in their freedesktop places,
#    and a .desktop file that desktop-file-validate accepts;
#  - Exec names the installed program and hands it the link (%u), quoted only
#    where the path needs it; with DESTDIR the files land in the staging
#    folder while Exec names the final path;
#  - registered with xdg-mime as the README says, xdg-open of a link starts
#    the installed client with the link as its first argument;
#  - under a prefix with a blank, a reader that follows the desktop entry
#    rules (gio, as GNOME's opener) starts the client from the quoted Exec;
#    a % in the path stands doubled.
#
#   install_check.sh BUILD-DIR LAUNCHPARAM-TOOL
set -euo pipefail
build=$1
tool=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/sorvanto-install.XXXXXX")
opener=""
client=""
# Every install writes the build's install_manifest.txt, which names the
# files to remove for an uninstall; the developer's own is put back.
manifest="$build/install_manifest.txt"
[ -f "$manifest" ] && cp -p "$manifest" "$tmp/manifest.keep"
cleanup() {
  [ -n "$client" ] && kill "$client" 2>/dev/null
  [ -n "$opener" ] && wait "$opener" 2>/dev/null
  if [ -f "$tmp/manifest.keep" ]; then
    cp -p "$tmp/manifest.keep" "$manifest"
  else
    rm -f "$manifest"
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# root: where the files land; prefix: the path Exec must name.
check_install() {
  local root=$1 exec_line=$2
  [ -x "$root/bin/sorvanto" ] || fail "no program in $root/bin"
  local f
  for f in scalable/apps/sorvanto.svg 48x48/apps/sorvanto.png 256x256/apps/sorvanto.png; do
    [ -s "$root/share/icons/hicolor/$f" ] || fail "icon $f missing under $root"
  done
  local desktop="$root/share/applications/sorvanto.desktop"
  [ -f "$desktop" ] || fail "no .desktop file under $root"
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
  grep -qxF 'MimeType=x-scheme-handler/sorvanto;' "$desktop" || fail "$desktop claims no sorvanto:// links"
  grep -qxF "Exec=$exec_line" "$desktop" || fail "Exec of $desktop is not '$exec_line': $(grep ^Exec= "$desktop")"
}

cmake --install "$build" --prefix "$tmp/plain" >/dev/null
check_install "$tmp/plain" "$tmp/plain/bin/sorvanto %u"

# A blank, a quote and a dollar: the path is quoted and escaped twice.
odd='mit Leer "zeichen" $x'
cmake --install "$build" --prefix "$tmp/$odd" >/dev/null
check_install "$tmp/$odd" '"'"$tmp"'/mit Leer \\"zeichen\\" \\$x/bin/sorvanto" %u'

# A blank alone is reason enough to quote: unquoted, the path would end there.
cmake --install "$build" --prefix "$tmp/nur Leer" >/dev/null
check_install "$tmp/nur Leer" "\"$tmp/nur Leer/bin/sorvanto\" %u"

# A % is no field code: it stands doubled, and needs no quotes.
cmake --install "$build" --prefix "$tmp/100%sicher" >/dev/null
check_install "$tmp/100%sicher" "$tmp/100%%sicher/bin/sorvanto %u"

DESTDIR="$tmp/stage" cmake --install "$build" --prefix /opt/sorvanto >/dev/null
check_install "$tmp/stage/opt/sorvanto" "/opt/sorvanto/bin/sorvanto %u"

# The registration of the README, in a home of its own. xdg-open without a
# desktop environment hands a link to the scheme's handler only where it
# sees a display; the client itself runs on the platform ctest gives it
# (offscreen) and reaches no server.
mkdir -p "$tmp/home" "$tmp/config" "$tmp/appdata"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/plain/share" XDG_DATA_DIRS=/usr/share
export APPDATA="$tmp/appdata" DISPLAY="${DISPLAY:-:99}" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export SORVANTO_CLOUD=http://127.0.0.1:9 SORVANTO_UPDATE=http://127.0.0.1:9
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID WAYLAND_DISPLAY BROWSER
xdg-mime default sorvanto.desktop x-scheme-handler/sorvanto
[ "$(xdg-mime query default x-scheme-handler/sorvanto)" = sorvanto.desktop ] || fail "xdg-mime did not register sorvanto.desktop"

link=$("$tool" 'KELD|13|2815')

# The client that a launcher started, found by the lock file it holds beside
# its database under $APPDATA (the lock names its process): it must be the
# program $1 with the link as its first argument. It is ended again. With a
# launcher $2 that runs as long as the client, its early end is a failure.
check_client() {
  local program=$1 launcher=${2:-} lock="" versuche
  versuche=$(awk -v f="${SORVANTO_TEST_ZEITFAKTOR:-1}" 'BEGIN { f += 0; if (f < 1) f = 1; print int(1200 * f) }')
  for _ in $(seq 1 "$versuche"); do
    lock=$(find "$APPDATA" -name Sorvanto.lock 2>/dev/null | head -1)
    [ -n "$lock" ] && [ -s "$lock" ] && break
    lock=""
    if [ -n "$launcher" ] && ! kill -0 "$launcher" 2>/dev/null; then
      fail "the launcher ended without starting the client: $(cat "$tmp/opener.log")"
    fi
    sleep 0.1
  done
  [ -n "$lock" ] || fail "the client did not start in time"
  client=$(head -1 "$lock")
  local argv
  mapfile -d '' argv <"/proc/$client/cmdline"
  [ "${argv[0]}" = "$program" ] || fail "the link started ${argv[0]}, not $program"
  [ "${argv[1]:-}" = "$link" ] || fail "the client got '${argv[1]:-}' instead of the link"
  kill -TERM "$client"
  # Not always a child of this shell: wait until it is gone.
  for _ in $(seq 1 "$versuche"); do
    kill -0 "$client" 2>/dev/null || break
    sleep 0.1
  done
  client=""
}

# xdg-open (two minutes at most for the start, stretched on a slow machine).
xdg-open "$link" >"$tmp/opener.log" 2>&1 &
opener=$!
check_client "$tmp/plain/bin/sorvanto" "$opener"
wait "$opener" || true
opener=""

# gio starts the entry of the prefix with a blank and returns once the
# client runs. That client keeps its data apart from the first one's.
export APPDATA="$tmp/appdata-leer"
mkdir -p "$APPDATA"
gio launch "$tmp/nur Leer/share/applications/sorvanto.desktop" "$link" >"$tmp/opener.log" 2>&1 ||
  fail "gio could not start the entry under a prefix with a blank: $(cat "$tmp/opener.log")"
check_client "$tmp/nur Leer/bin/sorvanto"
echo "installed, validated, and xdg-open and gio hand the link to the installed client"
