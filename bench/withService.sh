#!/usr/bin/env bash
# Runs a benchmark program of a build against a throw-away school service of its own, started
# as the tests start theirs (scripts/test-service.sh) and removed afterwards:
#
#   bench/withService.sh BUILD_DIR PROGRAM [benchmark options]
#
# PROGRAM is the benchmark's path inside BUILD_DIR. The service's database syncs its writes, as a
# school's server does (the tests' does not); TRIGTEST_BENCH_FSYNC=off keeps the tests'.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: bench/withService.sh BUILD_DIR PROGRAM [benchmark options]}
program=${2:?usage: bench/withService.sh BUILD_DIR PROGRAM [benchmark options]}
shift 2
bench="$build/$program"
server="$build/src/service/trigtest-server"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }
[ -x "$server" ] || { echo "no $server: build the service first" >&2; exit 1; }

dir=$(mktemp -d /tmp/trigtest-bench-service.XXXXXX)
trap 'bash "$root/scripts/test-service.sh" stop "$dir"; rm -rf "$dir"' EXIT
bash "$root/scripts/test-service.sh" start "$dir" "$server" >/dev/null
PGPASSFILE="$dir/pgpass" /usr/lib/postgresql/15/bin/psql -X -q -v ON_ERROR_STOP=1 "$(cat "$dir/superuser.uri")" \
    -c "ALTER SYSTEM SET fsync = ${TRIGTEST_BENCH_FSYNC:-on}" -c "SELECT pg_reload_conf()" >/dev/null

echo "load: $(uptime)"
TRIGTEST_SERVICE_DIR="$dir" PGPASSFILE="$dir/pgpass" "$bench" "$@"
echo "load: $(uptime)"
