#!/usr/bin/env bash
# Runs the given service test binaries against a throwaway PostgreSQL server on a
# private unix socket. Exit 77 (skipped) only when the server binaries are missing.
set -u

pg_bin=""
for dir in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then
        pg_bin=$dir
        break
    fi
done
if [ -z "$pg_bin" ]; then
    echo "SKIPPED: PostgreSQL server binaries (initdb, pg_ctl) not found; install postgresql"
    exit 77
fi

work=$(mktemp -d /tmp/orvalo-pg.XXXXXX)
# The server refuses to run as root, so it runs as the postgres system user.
as_pg=()
if [ "$(id -u)" = 0 ]; then
    if ! id postgres >/dev/null 2>&1; then
        echo "FAILED: running as root but there is no postgres system user"
        exit 1
    fi
    chown postgres "$work"
    as_pg=(runuser -u postgres --)
fi

stop_server() {
    "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1
    rm -rf "$work"
}
trap stop_server EXIT

if ! "${as_pg[@]}" "$pg_bin/initdb" -D "$work/data" -U postgres --auth=trust -E UTF8 \
        --no-sync >"$work/initdb.log" 2>&1; then
    cat "$work/initdb.log"
    echo "FAILED: initdb"
    exit 1
fi
if ! "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w -t 60 \
        -o "-k $work -c listen_addresses= -F" start >/dev/null; then
    cat "$work/server.log"
    echo "FAILED: PostgreSQL did not start"
    exit 1
fi

export ORVALO_TEST_DATABASE_URL="postgresql://postgres@/postgres?host=$work"
export QT_QPA_PLATFORM=offscreen
status=0
for test in "$@"; do
    echo "=== $(basename "$test") on PostgreSQL"
    if ! "$test"; then
        status=1
    fi
done
exit $status
