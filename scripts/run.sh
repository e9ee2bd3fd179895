#!/usr/bin/env bash
# Sets up what Vexlo needs on Debian 12, builds it and launches it.
#   scripts/run.sh              the app, on this desktop
#   scripts/run.sh --headless   the same on a virtual display (Xvfb), for a
#                               machine without one
#   scripts/run.sh --demo       offline, against loopback services, with data
#                               and settings folders of its own (combines
#                               with --headless)
# Any further arguments go to vexlo.
set -euo pipefail
cd "$(dirname "$0")/.."

with_demo=0
headless=0
while [ $# -gt 0 ]; do
  case $1 in
    --demo) with_demo=1 ;;
    --headless) headless=1 ;;
    --) shift; break ;;
    *) break ;;
  esac
  shift
done

# Said before anything is installed: without a display the app cannot start.
if [ "$headless" -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] \
   && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  again="scripts/run.sh --headless"
  [ "$with_demo" -eq 0 ] || again="scripts/run.sh --demo --headless"
  echo "No graphical display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so Vexlo cannot open its window." >&2
  echo "To run it on a virtual display instead: $again" >&2
  exit 1
fi

setup=()
[ "$headless" -eq 0 ] || setup+=(--headless)
# Only the demo serves the test programs; a plain launch needs none of them.
[ "$with_demo" -eq 0 ] || setup+=(--tests)
scripts/setup-debian.sh "${setup[@]}"

launch=(./build/vexlo)
if [ "$headless" -eq 1 ]; then
  echo "Vexlo runs on a virtual display that nobody sees; stop it with Ctrl+C."
  launch=(xvfb-run --auto-servernum --server-args="-screen 0 1280x900x24" ./build/vexlo)
fi

if [ "$with_demo" -eq 0 ]; then
  scripts/build.sh vexlo
  exec "${launch[@]}" "$@"
fi

scripts/build.sh vexlo vexlo-demo-services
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
"${launch[@]}" "$@" || true
