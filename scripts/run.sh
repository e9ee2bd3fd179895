#!/usr/bin/env bash
# Sets everything up on Debian 12, builds Vexlo and launches it.
#   scripts/run.sh --demo   runs it offline against loopback services, with
#                           data and settings folders of its own
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/build.sh

if [ "${1:-}" != "--demo" ]; then
  exec ./build/vexlo "$@"
fi
shift

services_program=./build/tests/demo/vexlo-demo-services
if [ ! -x "$services_program" ]; then
  echo "The demo needs the test support; configure with -DBUILD_TESTING=ON." >&2
  exit 1
fi

demo=$(mktemp -d "${TMPDIR:-/tmp}/vexlo-demo-XXXXXX")
export HOME=$demo/home XDG_DATA_HOME=$demo/data XDG_CONFIG_HOME=$demo/config \
       XDG_CACHE_HOME=$demo/cache XDG_RUNTIME_DIR=$demo/runtime
mkdir -p "$HOME/Downloads" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

services=
stop() {
  if [ -n "$services" ]; then
    kill "$services" 2>/dev/null || true
    wait "$services" 2>/dev/null || true
  fi
  rm -rf "$demo"
}
trap stop EXIT
trap 'exit 130' INT TERM

echo "Starting the loopback media site and release service..."
"$services_program" "$demo" &
services=$!
for _ in $(seq 1 600); do
  [ -s "$demo/links.txt" ] && break
  kill -0 "$services" 2>/dev/null || { echo "The demo services did not start." >&2; exit 1; }
  sleep 0.2
done
[ -s "$demo/links.txt" ] || { echo "The demo services did not start in time." >&2; exit 1; }

echo
cat "$demo/links.txt"
echo
echo "Downloads go to $HOME/Downloads; the whole demo folder is removed when Vexlo quits."
echo
./build/vexlo "$@" || true
