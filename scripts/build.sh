#!/usr/bin/env bash
# Configures and builds Vexlo into ./build: everything, or only the named
# targets (scripts/build.sh vexlo).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build build --parallel "${targets[@]}"
