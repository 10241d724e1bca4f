#!/usr/bin/env bash
# The test stage of tools/test.sh, run inside its X server: every test of the normal build,
# then the unit and GL tests of the sanitizer build. Benchmarks are not tests.
set -uo pipefail
jobs=$1
status=0

ctest --test-dir build --output-on-failure -j"$jobs" -LE bench || status=1

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -L 'unit|gl' || status=1

exit $status
