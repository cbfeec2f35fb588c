#!/usr/bin/env bash
# Builds the Debian package velto_<version>_amd64.deb in build/: packages,
# build, then cpack. Install it with: apt-get install ./build/velto_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
bash scripts/build.sh
(cd build && cpack -G DEB)
ls -1 "$(pwd)"/build/velto_*_amd64.deb
