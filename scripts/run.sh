#!/usr/bin/env bash
# Sets everything up on Debian 12, builds Vexlo and launches it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/build.sh
exec ./build/vexlo "$@"
