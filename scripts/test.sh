#!/usr/bin/env bash
# Sets everything up on Debian 12, builds Vexlo and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh --tests
scripts/build.sh

jobs=$(nproc)
ctest_args=(--test-dir build --output-on-failure --parallel "$jobs" "$@")

# The permission tests mean nothing to root, who may write anywhere, so as
# root the suite runs as an ordinary user.
if [ "$(id -u)" -eq 0 ]; then
  user=vexlo-tests
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  chown -R "$user" build
  # The user must be able to reach the sources through every parent folder.
  dir=$(pwd)
  while [ "$dir" != "/" ]; do
    chmod o+x "$dir" 2>/dev/null || true
    dir=$(dirname "$dir")
  done
  exec setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
    env HOME=/tmp ctest "${ctest_args[@]}"
fi
exec ctest "${ctest_args[@]}"
