#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL server: made in a temporary folder, reached on
# 127.0.0.1 with a password (and by its Unix socket for the tests' own set-up), stopped and removed
# when the command ends, whatever its outcome. The tests find it through ORVALIA_TEST_PG_*.
#   bash scripts/with-test-server.sh ctest --output-on-failure
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "PostgreSQL (paquet postgresql) est absent : les tests de la base partagée seront ignorés." >&2
    exec "$@"
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/orvalia-pg.XXXXXX")
as_server=()
if [ "$(id -u)" -eq 0 ]; then
    # The server refuses to run as root: it runs as the postgres account of the package.
    chown postgres: "$folder"
    as_server=(runuser -u postgres --)
fi
stop() {
    "${as_server[@]}" "$bindir/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$folder"
}
trap stop EXIT

password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
printf '%s\n' "$password" >"$folder/password"
[ "$(id -u)" -eq 0 ] && chown postgres: "$folder/password"
"${as_server[@]}" "$bindir/initdb" -D "$folder/data" -U postgres -E UTF8 --locale=C --no-sync \
    --auth-local=trust --auth-host=scram-sha-256 >"$folder/initdb.log" 2>&1 || {
    cat "$folder/initdb.log" >&2
    exit 1
}
port=$((20000 + RANDOM % 20000))
"${as_server[@]}" "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -s \
    -o "-k $folder -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start || {
    cat "$folder/server.log" >&2
    exit 1
}
"${as_server[@]}" "$bindir/psql" -h "$folder" -p "$port" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE orvalia_test LOGIN CREATEDB PASSWORD '$password'" >/dev/null

export ORVALIA_TEST_PG_HOST=127.0.0.1
export ORVALIA_TEST_PG_PORT=$port
export ORVALIA_TEST_PG_USER=orvalia_test
export ORVALIA_TEST_PG_PASSWORD=$password
export ORVALIA_TEST_PG_SERVER_BIN=$bindir
export ORVALIA_TEST_PG_DATA=$folder/data
export ORVALIA_TEST_PG_SOCKET=$folder
"$@"
