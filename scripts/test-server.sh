#!/usr/bin/env bash
# Starts or stops a private Firebird 3 server for the tests.
#
#   scripts/test-server.sh start DIR [PORT]   prints the environment lines the tests read
#   scripts/test-server.sh stop DIR
#
# Everything lives in DIR: its own firebird.conf (port, 127.0.0.1 only), its own
# security database with a fresh random SYSDBA password, lock files and test
# databases. The system server and its password are never touched.
set -euo pipefail

FB_LIB=/usr/lib/x86_64-linux-gnu/firebird/3.0
FB_SHARE=/usr/share/firebird/3.0

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "uso: $0 start|stop DIR [PORTA]" >&2; exit 2; }

stop_server() {
    if [ -f "$dir/server.pid" ]; then
        local pid
        pid=$(cat "$dir/server.pid")
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null || true
        fi
        rm -f "$dir/server.pid"
    fi
}

if [ "$cmd" = stop ]; then
    stop_server
    exit 0
fi
[ "$cmd" = start ] || { echo "comando desconhecido: $cmd" >&2; exit 2; }

port=${3:-3055}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
stop_server

# Who runs the server: the firebird user when we are root (the databases then
# belong to it, as on a real installation), otherwise ourselves.
if [ "$(id -u)" = 0 ]; then run_as=(setpriv --reuid=firebird --regid=firebird --init-groups); owner=firebird; else run_as=(); owner=$(id -un); fi

root="$dir/root"
rm -rf "$root" "$dir/lock"
mkdir -p "$root" "$dir/lock" "$dir/data"
cp "$FB_LIB/firebird.msg" "$root/"
cp /etc/firebird/3.0/plugins.conf "$root/"
# The stock fbintl.conf names its module as $(root)/intl/fbintl, which under a
# private root leaves WIN1252 "not installed". An absolute path serves both the
# system server and ours.
intl_conf=/etc/firebird/3.0/fbintl.conf
if grep -q '$(root)/intl/fbintl' "$intl_conf"; then
    if [ "$(id -u)" = 0 ]; then
        sed -i "s|\$(root)/intl/fbintl|$FB_LIB/intl/fbintl|" "$intl_conf"
    else
        echo "aviso: $intl_conf usa \$(root); como root rode: sed -i 's|\$(root)/intl/fbintl|$FB_LIB/intl/fbintl|' $intl_conf" >&2
    fi
fi
: > "$root/databases.conf"
cat > "$root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
IpcName = velto_test_$port
RemotePipeName = velto_test_$port
UdfAccess = None
ServerMode = Super
CONF
export FIREBIRD="$root" FIREBIRD_LOCK="$dir/lock"

password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
echo "create database '$root/security3.fdb'; input '$FB_SHARE/security.sql'; create or alter user SYSDBA password '$password' using plugin Srp; commit;" \
    | isql-fb -q -b -user SYSDBA >/dev/null
chmod 2770 "$dir/data"
if [ "$(id -u)" = 0 ]; then chown -R firebird:firebird "$dir/root" "$dir/lock" "$dir/data"; fi

"${run_as[@]}" env FIREBIRD="$root" FIREBIRD_LOCK="$dir/lock" /usr/sbin/firebird > "$dir/server.log" 2>&1 &
echo $! > "$dir/server.pid"
for _ in $(seq 1 100); do
    if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then break; fi
    sleep 0.1
done
(exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null || { echo "servidor Firebird de teste não respondeu (ver $dir/server.log)" >&2; exit 1; }

cat > "$dir/env" <<ENV
VELTO_TEST_HOST=127.0.0.1/$port
VELTO_TEST_USER=SYSDBA
VELTO_TEST_PASSWORD=$password
VELTO_TEST_DATA=$dir/data
ENV
cat "$dir/env"
