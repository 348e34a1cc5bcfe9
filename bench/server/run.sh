#!/usr/bin/env bash
# The school service, as the program's client reaches it, against the folder store:
#
#   bench/server/run.sh BUILD_DIR [benchmark options]
#
# e.g. bench/server/run.sh build/release --benchmark_filter=Copies (bench/withService.sh starts
# the service it needs).
set -euo pipefail
build=${1:?usage: bench/server/run.sh BUILD_DIR [benchmark options]}
shift
exec bash "$(dirname "$0")/../withService.sh" "$build" bench/server/trigtest_bench_server "$@"
