#!/usr/bin/env bash
# Runs a command (the test suite) with a throwaway PostgreSQL server of its own:
#
#   scripts/test-server.sh COMMAND [ARG...]
#
# A new cluster in a temporary folder, reachable only through a Unix socket in a
# private folder (mode 0700; nothing listens on TCP, which is why trust
# authentication is acceptable here), on a free port number. Run as root, the
# server runs as the unprivileged system user postgres. The command sees
# QINGHE_TEST_PG="host=SOCKETFOLDER port=PORT user=NAME" and creates its own
# databases there. The server is stopped and its folder removed when the command
# ends, whether it passed, failed or was interrupted. When the server cannot start
# this script fails, saying why: no test is skipped for lack of a server.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi

PGBIN="${QINGHE_PG_BIN:-/usr/lib/postgresql/15/bin}"
for tool in initdb pg_ctl; do
    if [ ! -x "$PGBIN/$tool" ]; then
        echo "test-server: $PGBIN/$tool is missing: PostgreSQL 15 is not installed" \
             "(scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done

# As root, the server runs as the system user postgres (initdb refuses root).
RUN_AS=()
if [ "$(id -u)" -eq 0 ]; then
    if ! id postgres >/dev/null 2>&1; then
        echo "test-server: running as root, but there is no user postgres to run the" \
             "server as" >&2
        exit 1
    fi
    RUN_AS=(runuser -u postgres --)
fi

ROOT="$(mktemp -d "${TMPDIR:-/tmp}/qinghe-pg.XXXXXX")"
DATA="$ROOT/data"
SOCK="$ROOT/socket"
LOG="$ROOT/server.log"
mkdir -m 0700 "$DATA" "$SOCK"
chmod 0700 "$ROOT"
if [ ${#RUN_AS[@]} -gt 0 ]; then
    chown -R postgres: "$ROOT"
fi

stop_server() {
    if [ -f "$DATA/postmaster.pid" ]; then
        "${RUN_AS[@]}" "$PGBIN/pg_ctl" -D "$DATA" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$ROOT"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A port number no server on this machine uses (only the socket file's name carries
# it, but libpq and the tools want one).
free_port() {
    local port
    for _ in $(seq 1 50); do
        port=$((20000 + RANDOM % 40000))
        if ! (echo >/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    return 1
}
PORT="$(free_port)" || { echo "test-server: no free port found" >&2; exit 1; }
USER_NAME=qinghe_test

if ! "${RUN_AS[@]}" "$PGBIN/initdb" -D "$DATA" --auth=trust -U "$USER_NAME" \
        --encoding=UTF8 --locale=C >"$ROOT/initdb.log" 2>&1; then
    echo "test-server: initdb failed:" >&2
    cat "$ROOT/initdb.log" >&2
    exit 1
fi
# A throwaway cluster: no durability needed, and the tests create many databases.
if ! "${RUN_AS[@]}" "$PGBIN/pg_ctl" -D "$DATA" -l "$LOG" -w -t 60 \
        -o "-k $SOCK -p $PORT -c listen_addresses='' -c fsync=off -c full_page_writes=off \
-c synchronous_commit=off -c max_connections=200" start >/dev/null; then
    echo "test-server: the PostgreSQL server did not start:" >&2
    cat "$LOG" >&2 || true
    exit 1
fi

export QINGHE_TEST_PG="host=$SOCK port=$PORT user=$USER_NAME"
echo "test-server: PostgreSQL 15 at $SOCK, port $PORT"
set +e
"$@"
status=$?
set -e
exit "$status"
