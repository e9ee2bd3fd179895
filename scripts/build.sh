#!/usr/bin/env bash
# Configures and builds Vexlo into ./build: everything, or only the named
# targets (scripts/build.sh vexlo). VEXLO_WARNINGS_AS_ERRORS=ON or OFF in the
# environment sets that option; unset, the build folder keeps what it has
# (off in a new one), so a warning never stops a plain launch.
set -euo pipefail
cd "$(dirname "$0")/.."
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ -z "${VEXLO_WARNINGS_AS_ERRORS:-}" ] || options+=(-DVEXLO_WARNINGS_AS_ERRORS="$VEXLO_WARNINGS_AS_ERRORS")
cmake -S . -B build -G Ninja "${options[@]}" >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build build --parallel "${targets[@]}"
