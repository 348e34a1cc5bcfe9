#!/usr/bin/env bash
# Runs the school server benchmark against a throw-away PostgreSQL 15 cluster of its own, started
# as the tests start theirs (scripts/test-postgres.sh), and removes the cluster afterwards:
#
#   bench/server/run.sh BUILD_DIR [benchmark options]
#
# e.g. bench/server/run.sh build/ci --benchmark_filter=Copies. The cluster syncs its writes, as a
# school's server does (the tests' cluster does not); TRIGTEST_BENCH_FSYNC=off keeps the tests'.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: bench/server/run.sh BUILD_DIR [benchmark options]}
shift
bench="$build/bench/server/trigtest_bench_server"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }

dir=$(mktemp -d /tmp/trigtest-bench-pg.XXXXXX)
trap 'bash "$root/scripts/test-postgres.sh" stop "$dir"; rm -rf "$dir"' EXIT
bash "$root/scripts/test-postgres.sh" start "$dir" >/dev/null

export PGPASSFILE="$dir/pgpass"
/usr/lib/postgresql/15/bin/psql -X -q -v ON_ERROR_STOP=1 "$(cat "$dir/superuser.uri")" \
    -c "ALTER SYSTEM SET fsync = ${TRIGTEST_BENCH_FSYNC:-on}" -c "SELECT pg_reload_conf()" >/dev/null

echo "load: $(uptime)"
TRIGTEST_SERVER_DIR="$dir" "$bench" "$@"
echo "load: $(uptime)"
