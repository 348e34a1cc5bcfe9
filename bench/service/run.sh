#!/usr/bin/env bash
# The service under a lab's load, measured in the service's own process:
#
#   bench/service/run.sh BUILD_DIR [benchmark options]
#
# (bench/withService.sh starts the service's database and a service of its own).
set -euo pipefail
build=${1:?usage: bench/service/run.sh BUILD_DIR [benchmark options]}
shift
exec bash "$(dirname "$0")/../withService.sh" "$build" bench/service/trigtest_bench_service "$@"
