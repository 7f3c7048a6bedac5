#!/usr/bin/env bash
# Starts the local PostgreSQL server for the tests, if it is not running, and
# makes the role and database they use. Debian's cluster listens on loopback
# only. Prints the URL the tests take from VELL_TEST_PGURL.
# Usage (as root): scripts/start-postgres.sh
set -euo pipefail
command -v pg_lsclusters >/dev/null || { echo "start-postgres: the postgresql package is not installed" >&2; exit 1; }
version=$(ls /usr/lib/postgresql | sort -V | tail -n 1)
if ! pg_lsclusters -h | awk '{print $1, $2}' | grep -qx "$version main"; then
    pg_createcluster "$version" main >&2
fi
port=$(pg_lsclusters -h | awk -v v="$version" '$1 == v && $2 == "main" {print $3}')
if ! pg_lsclusters -h | awk -v v="$version" '$1 == v && $2 == "main" {print $4}' | grep -q online; then
    pg_ctlcluster "$version" main start >&2
fi
for _ in $(seq 100); do
    pg_isready -q -h 127.0.0.1 -p "$port" && break
    sleep 0.1
done
pg_isready -q -h 127.0.0.1 -p "$port" || { echo "start-postgres: the server did not come up" >&2; exit 1; }
as_postgres() { su postgres -s /bin/sh -c "$*"; }
# The tests' own role, able to log in over loopback with a password, and its database.
as_postgres "psql -q -p $port -v ON_ERROR_STOP=1" >&2 <<'SQL'
DO $$ BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'vell_test') THEN
    CREATE ROLE vell_test LOGIN PASSWORD 'vell_test';
  END IF;
END $$;
SQL
if [ -z "$(as_postgres "psql -p $port -tAc \"SELECT 1 FROM pg_database WHERE datname = 'vell_test'\"")" ]; then
    as_postgres "createdb -p $port -O vell_test vell_test" >&2
fi
echo "postgresql://vell_test:vell_test@127.0.0.1:$port/vell_test"
