#!/usr/bin/env bash
# Sets everything up and runs every test: packages, build, a private
# Firebird server on 127.0.0.1 (its own port, configuration, security
# database and random SYSDBA password; stopped afterwards), then ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh
bash scripts/build.sh

server_dir=$(mktemp -d /tmp/velto-test.XXXXXX)
chmod 755 "$server_dir"
cleanup() {
    bash "$root/scripts/test-server.sh" stop "$server_dir" || true
    rm -rf "$server_dir"
}
trap cleanup EXIT

port=${VELTO_TEST_PORT:-3055}
while (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; do port=$((port + 1)); done
bash scripts/test-server.sh start "$server_dir" "$port" >/dev/null
set -a
. "$server_dir/env"
set +a

cd build
ctest --output-on-failure --parallel "$(nproc)" "$@"
