#!/usr/bin/env bash
# Installs what the build, the tests and the demo need, from Debian's packages.
set -euo pipefail
pkgs=(cmake g++ make pkg-config qt6-base-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev
      libcpp-httplib-dev libsimdjson-dev zlib1g-dev libmosquitto-dev mosquitto python3 python3-pyftpdlib openssl xvfb xauth
      fonts-dejavu-core qt6-translations-l10n desktop-file-utils xdg-utils libglib2.0-bin clang-format)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
