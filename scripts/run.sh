#!/usr/bin/env bash
# Sets everything up and starts Velto on a single workstation:
# packages, build, the default database (embedded engine, with demonstration
# data) when there is none, and Velto.ini beside the program pointing at it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
bash scripts/build.sh

data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/Velto"
database="$data_dir/velto.fdb"
if [ ! -f "$database" ]; then
    mkdir -p "$data_dir"
    echo "Criando o banco de dados $database com dados de demonstração..."
    # The database keeps its own users: SYSDBA with the built-in password
    # (VELTO_DEFAULT_PASSWORD when set), the one the log-in window proposes.
    velto_db() { env -u ISC_USER -u ISC_PASSWORD ./build/tools/velto-db "$@" --database "$database" --user SYSDBA; }
    if ! velto_db create || ! velto_db demo --scale 1; then
        rm -f "$database"
        echo "Não foi possível criar o banco de dados." >&2
        exit 1
    fi
fi

# The program reads its connection defaults from Velto.ini beside it. An empty
# server opens the database file with the embedded engine. An existing file is
# the user's and is left alone.
ini=build/app/Velto.ini
if [ ! -f "$ini" ]; then
    printf '[FB]\r\nServer=\r\nDatabase=%s\r\nUser=SYSDBA\r\n' "$database" > "$ini"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Não há tela gráfica (DISPLAY vazio). Para abrir o Velto numa tela virtual:" >&2
    echo "  xvfb-run -a -s '-screen 0 1280x800x24' $(pwd)/build/app/velto" >&2
    exit 1
fi
exec ./build/app/velto "$@"
