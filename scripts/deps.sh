#!/usr/bin/env bash
# Installs the Debian 12 packages Velto needs to build, run and test, when any
# is missing. As root it installs them; otherwise it prints the apt-get line.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config dpkg-dev desktop-file-utils
    qt6-base-dev qt6-translations-l10n libqt6sql6-ibase libcurl4-openssl-dev libssl-dev
    firebird-dev libfbclient2 firebird3.0-server firebird3.0-utils
    fonts-dejavu-core fonts-liberation2 xvfb xauth openbox
    python3-aiosmtpd openssl poppler-utils time
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y ${missing[*]}"
if [ "$(id -u)" != 0 ]; then
    echo "Faltam pacotes. Como root, rode:" >&2
    echo "  apt-get update && $line" >&2
    exit 1
fi
echo "Instalando: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q "${missing[@]}"
