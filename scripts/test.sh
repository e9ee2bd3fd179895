#!/usr/bin/env bash
# Sets everything up on Debian 12, builds Vexlo and runs the whole test suite.
# Arguments go to ctest. With VEXLO_WARNINGS_AS_ERRORS=ON in the environment
# (as CI runs it) a compiler warning fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/suite.sh
scripts/setup-debian.sh --tests
scripts/build.sh
run_suite build "$@"
