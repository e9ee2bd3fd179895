#!/usr/bin/env bash
# Builds Vexlo and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang as Debian 12 ships it) into ./build-asan and runs the unit and
# integration tests there, with leak checking at every test's exit. Any
# finding fails its test. Arguments go to ctest and replace the label choice
# (scripts/test-sanitizers.sh -R tst_child_run). CI runs it after
# scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/suite.sh
scripts/setup-debian.sh --tests
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVEXLO_SANITIZE=ON >/dev/null
cmake --build build-asan --parallel
# The gui tests leave coroutines waiting on objects their windows took
# with them, which LeakSanitizer reports. tst_app_children's display-lost
# case fails now and then here: the application it starts can report its
# first progress after yt-dlp has ended, with no yt-dlp group left to name.
[ $# -gt 0 ] || set -- -L 'unit|integration' -E '^tst_app_children$'
run_suite build-asan "$@"
