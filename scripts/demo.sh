#!/usr/bin/env bash
# Installs and builds, starts the cloud stand-in with the demo company and an
# FTP server on loopback, and opens the client pointed at them.
#
#   bash scripts/demo.sh [ARGS]     the client too, ARGS handed to it (a launch
#                                   parameter); the servers end with its window
#   bash scripts/demo.sh --servers  only the two servers: prints the export
#                                   lines that point a client (the installed
#                                   one, say) at them, and runs until Ctrl-C
#
# JOBS sets the number of build jobs (default: every core).
#
# The demo keeps to itself: the client's database and company folders live
# in a temporary folder of their own (never the user's home), every address
# the client knows points at loopback (cloud host, FTP server, update
# server), and everything started here is stopped and every temporary folder
# removed when the client closes or the script is interrupted.
set -euo pipefail
cd "$(dirname "$0")/.."
nur_server=false
if [ "${1:-}" = --servers ]; then
  nur_server=true
  shift
fi
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ziele=(sorvanto_cloud_server)
$nur_server || ziele+=(sorvanto)
cmake --build build -j"${JOBS:-$(nproc)}" --target "${ziele[@]}"

# A "db" folder beside the program would take the database's place.
if ! $nur_server && [ -d build/db ]; then
  echo "build/db exists: the client would keep its database there; move it away for the demo" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/sorvanto-demo.XXXXXX")
pids=()
cleanup() {
  local rc=$?
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
cloud_port=$(free_port)
ftp_port=$(free_port)

# The client's own data: database under APPDATA, company folders under the
# documents folder of HOME; Qt's folders under the XDG variables.
home="$work/home"
mkdir -p "$work/ftp" "$work/appdata" "$home/Documents" "$home/.config" "$home/.local/share" "$home/.cache" "$work/run"
chmod 700 "$work/run"

# The FTP server sends at about 1 MB a second, as a company's server far
# away would: the download bar of the demo's large document (about 6 MB)
# runs for a few seconds. Uploads are not slowed.
/usr/bin/python3 - "$work/ftp" "$ftp_port" >"$work/ftp.log" 2>&1 <<'EOF' &
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
konten = DummyAuthorizer()
konten.add_user('tarn', 'tarn', sys.argv[1], perm='elradfmwMT')
ThrottledDTPHandler.write_limit = 1024 * 1024
FTPHandler.authorizer = konten
FTPHandler.dtp_handler = ThrottledDTPHandler
FTPServer(('127.0.0.1', int(sys.argv[2])), FTPHandler).serve_forever()
EOF
pids+=($!)
./build/cloud/sorvanto_cloud_server --port "$cloud_port" --db "$work/cloud.sqlite" --demo --ftp-root "$work/ftp" \
  --ftp-host 127.0.0.1 --ftp-port "$ftp_port" --ftp-user tarn --ftp-password tarn \
  --ftp-aes-key 0123456789ABCDEF0123456789ABCDEF >"$work/cloud.log" 2>&1 &
pids+=($!)

# Both servers answer before the client starts.
for _ in $(seq 1 100); do
  if /usr/bin/python3 - "$cloud_port" "$ftp_port" <<'EOF' 2>/dev/null; then break; fi
import socket, sys
for p in sys.argv[1:]:
    socket.create_connection(("127.0.0.1", int(p)), timeout=0.2).close()
EOF
  sleep 0.1
done

if $nur_server; then
  echo "Cloud stand-in and update info on http://127.0.0.1:$cloud_port, FTP on 127.0.0.1:$ftp_port."
  echo "Give these lines to the shell that starts the client (the installed one, say):"
  echo
  echo "export SORVANTO_CLOUD=http://127.0.0.1:$cloud_port SORVANTO_UPDATE=http://127.0.0.1:$cloud_port"
  echo "export SORVANTO_FTP_HOST=127.0.0.1 SORVANTO_FTP_USER=tarn"
  echo "unset SORVANTO_CA_FILE"
  echo
  echo "Sample account: PIN 4772, password palk, user Palk, user password palk, numbers 8061 7190 6029"
  echo "The servers keep their files in $work until Ctrl-C stops them and removes it."
  # Until Ctrl-C (its trap ends the script once the sleep is over) or
  # until a server ends by itself.
  while kill -0 "${pids[0]}" 2>/dev/null && kill -0 "${pids[1]}" 2>/dev/null; do
    sleep 1
  done
  echo "a server has ended; see $work/cloud.log and $work/ftp.log" >&2
  cat "$work/cloud.log" "$work/ftp.log" >&2
  exit 1
fi

export HOME="$home" APPDATA="$work/appdata"
export XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$work/run"
export SORVANTO_CLOUD="http://127.0.0.1:$cloud_port"
export SORVANTO_UPDATE="http://127.0.0.1:$cloud_port"
export SORVANTO_FTP_HOST=127.0.0.1
export SORVANTO_FTP_USER=tarn
unset SORVANTO_CA_FILE
echo "cloud stand-in and update info on $SORVANTO_CLOUD, FTP on 127.0.0.1:$ftp_port"
echo "client data in $work, the stand-in's file $work/cloud.sqlite (both removed at exit)"
echo "Sample account: PIN 4772, password palk, user Palk, user password palk, numbers 8061 7190 6029"
echo "  (a fitter with a narrower view: PIN 4773, password palk, user Mia, user password mia, same numbers)"
if [ -z "${DISPLAY:-}" ]; then
  # Nobody sees that display; its number lets a screenshot tool or a VNC
  # server reach it.
  echo "No DISPLAY: the window runs under xvfb-run, on a virtual display nobody sees."
  xvfb-run -a sh -c 'echo "Virtual display: $DISPLAY"; exec ./build/sorvanto "$@"' sh "$@"
else
  ./build/sorvanto "$@"
fi
