#!/usr/bin/env bash
# Runs the service benchmark against a throw-away service of its own (scripts/test-service.sh),
# removed afterwards:
#
#   bench/service/run.sh BUILD_DIR [benchmark options]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: bench/service/run.sh BUILD_DIR [benchmark options]}
shift
bench="$build/bench/service/trigtest_bench_service"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }
dir=$(mktemp -d /tmp/trigtest-bench-service.XXXXXX)
trap 'bash "$root/scripts/test-service.sh" stop "$dir"; rm -rf "$dir"' EXIT
bash "$root/scripts/test-service.sh" start "$dir" "$build/src/service/trigtest-server" >/dev/null
# A school's server syncs its writes; the tests' cluster does not.
PGPASSFILE="$dir/pgpass" /usr/lib/postgresql/15/bin/psql -X -q -v ON_ERROR_STOP=1 "$(cat "$dir/superuser.uri")" \
    -c "ALTER SYSTEM SET fsync = ${TRIGTEST_BENCH_FSYNC:-on}" -c "SELECT pg_reload_conf()" >/dev/null
echo "load: $(uptime)"
TRIGTEST_SERVICE_DIR="$dir" PGPASSFILE="$dir/pgpass" "$bench" "$@"
echo "load: $(uptime)"
