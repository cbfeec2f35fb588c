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

# The window tests also run on a real X11 display: a private Xvfb server
# (1280x800, the size of a small shop screen) with a window manager.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$server_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
openbox --sm-disable >"$server_dir/openbox.log" 2>&1 &
wm_pid=$!
cleanup_display() { kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true; }
trap 'cleanup_display; cleanup' EXIT

cd build
ctest --output-on-failure --parallel "$(nproc)" "$@"
