#!/usr/bin/env bash
# Installs and builds, starts the cloud stand-in with the demo company and an
# FTP server on loopback, and opens the client pointed at them. Everything
# started here is stopped when the client closes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

work=$(mktemp -d /tmp/sorvanto-demo.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
cloud_port=$(free_port)
ftp_port=$(free_port)

mkdir -p "$work/ftp"
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$ftp_port" -w -d "$work/ftp" -u tarn -P tarn >"$work/ftp.log" 2>&1 &
pids+=($!)
./build/cloud/sorvanto_cloud_server --port "$cloud_port" --db "$work/cloud.sqlite" --demo \
  --ftp-host 127.0.0.1 --ftp-port "$ftp_port" --ftp-user tarn --ftp-password tarn >"$work/cloud.log" 2>&1 &
pids+=($!)
sleep 1

export SORVANTO_CLOUD="http://127.0.0.1:$cloud_port"
export SORVANTO_FTP_HOST=127.0.0.1
export SORVANTO_FTP_USER=tarn
echo "cloud stand-in on $SORVANTO_CLOUD, FTP on 127.0.0.1:$ftp_port, logs in $work"
echo "Sample account: PIN 4772, password palk, user Palk, user password palk, numbers 8061 7190 6029"
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a ./build/sorvanto "$@"
else
  ./build/sorvanto "$@"
fi
