#!/usr/bin/env bash
# The set-up scripts' own messages, run for real: a launch without a display
# stops before it installs anything, and a fixture fetch that fails names
# what failed and how to retry. Nothing here leaves 127.0.0.1.
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
passed=0
failed=0

check() {
  local name=$1 expected_status=$2 expected_text=$3 status=$4 output=$5
  if [ "$status" -eq "$expected_status" ] && grep -qF -- "$expected_text" <<<"$output"; then
    echo "PASS   : $name"
    passed=$((passed + 1))
  else
    echo "FAIL!  : $name: status $status (wanted $expected_status), output:"
    echo "$output" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
}

for demo in "" --demo; do
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$source_dir/scripts/run.sh" $demo 2>&1)
  status=$?
  check "run.sh $demo without a display" 1 "To run it on a virtual display instead: scripts/run.sh ${demo:+$demo }--headless" \
    "$status" "$output"
  if grep -q "Installing" <<<"$output"; then
    echo "FAIL!  : run.sh $demo without a display installed something"
    failed=$((failed + 1))
  fi
done

# yt-dlp is in the cache already; Deno comes from an npm registry on a
# loopback port where nothing listens.
if command -v npm >/dev/null; then
  cache=$work/cache
  mkdir -p "$cache/yt-dlp"
  echo x >"$cache/yt-dlp/yt-dlp"
  echo 2099.01.01 >"$cache/yt-dlp/version"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  output=$(npm_config_registry="http://127.0.0.1:$port/" npm_config_fetch_retries=0 npm_config_offline=false \
           npm_config_cache="$work/npm" "$source_dir/scripts/fetch-test-components.sh" "$cache" 2>&1)
  status=$?
  check "a failed Deno fetch" 1 "Could not fetch Deno (a test fixture) from the npm registry" "$status" "$output"
  check "a failed Deno fetch says how to retry" 1 "Retry with: scripts/fetch-test-components.sh" "$status" "$output"
  [ -s "$cache/yt-dlp/version" ] || { echo "FAIL!  : the fetched yt-dlp was removed"; failed=$((failed + 1)); }
else
  echo "SKIP   : a failed Deno fetch (npm is not installed)"
fi

echo "Totals: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
