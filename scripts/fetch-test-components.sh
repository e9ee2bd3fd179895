#!/usr/bin/env bash
# Fetches the real programs the component tests and the demo serve from the
# loopback release service, into a cache folder (default build/test-components):
#   yt-dlp/      the current yt-dlp, from the unstable suite of the Debian
#                archive this system already uses; unpacked, never installed
#   deno/        Deno for Linux x86-64, from its npm package
# Nothing here needs root or changes the system. Run again to refresh.
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${1:-build/test-components}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

. scripts/lib/debian.sh

fetch_ytdlp() {
  local dir=$cache/yt-dlp apt=$cache/apt
  if [ -s "$dir/yt-dlp" ] && [ -s "$dir/version" ]; then
    return
  fi
  local address
  address=$(debian_archive_url)
  if [ -z "$address" ]; then
    echo "No Debian archive found in the apt sources of this system." >&2
    return 1
  fi
  rm -rf "$apt" "$dir"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/etc/sources.list.d" \
           "$apt/etc/preferences.d" "$apt/etc/apt.conf.d" "$dir"
  : >"$apt/status"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $address unstable main" \
    >"$apt/etc/sources.list"
  local options=(
    -o "Dir::Etc=$apt/etc" -o "Dir::Etc::SourceList=$apt/etc/sources.list"
    -o "Dir::Etc::SourceParts=$apt/etc/sources.list.d" -o "Dir::Etc::Parts=$apt/etc/apt.conf.d"
    -o "Dir::Etc::PreferencesParts=$apt/etc/preferences.d"
    -o "Dir::State=$apt" -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status"
    -o "Dir::Cache=$apt/cache" -o "Debug::NoLocking=1" -o "Acquire::Languages=none"
    -o "APT::Sandbox::User=$(id -un)"
  )
  echo "Fetching the current yt-dlp package from $address (unstable)..."
  apt-get "${options[@]}" -q update >/dev/null
  (cd "$apt" && apt-get "${options[@]}" -q download yt-dlp >/dev/null)
  local deb
  deb=$(ls "$apt"/yt-dlp_*.deb | head -n1)
  dpkg-deb -x "$deb" "$apt/root"
  local module
  module=$(find "$apt/root" -type d -name yt_dlp -path '*dist-packages*' | head -n1)
  local stage=$apt/stage
  mkdir -p "$stage"
  cp -r "$module" "$stage/yt_dlp"
  find "$stage" -name __pycache__ -prune -exec rm -rf {} +
  printf 'import yt_dlp\n\nif __name__ == "__main__":\n    yt_dlp.main()\n' >"$stage/__main__.py"
  python3 -m zipapp "$stage" -p '/usr/bin/env python3' -o "$dir/yt-dlp"
  chmod 755 "$dir/yt-dlp"
  sed -nE "s/^__version__ = '([^']+)'.*/\1/p" "$stage/yt_dlp/version.py" >"$dir/version"
  rm -rf "$apt"
  echo "yt-dlp $(cat "$dir/version") ready in $dir."
}

fetch_deno() {
  local dir=$cache/deno
  if [ -x "$dir/deno" ] && [ -s "$dir/version" ]; then
    return
  fi
  rm -rf "$dir"
  mkdir -p "$dir/npm"
  echo "Fetching Deno from its npm package..."
  (cd "$dir/npm" && npm pack --silent @deno/linux-x64-glibc >/dev/null)
  tar -xzf "$dir"/npm/*.tgz -C "$dir/npm"
  cp "$dir/npm/package/deno" "$dir/deno"
  chmod 755 "$dir/deno"
  sed -nE 's/.*"version": *"([^"]+)".*/\1/p' "$dir/npm/package/package.json" | head -n1 >"$dir/version"
  rm -rf "$dir/npm"
  echo "Deno $(cat "$dir/version") ready in $dir."
}

# A failed fetch says what failed and how to try again; what was fetched
# stays.
fetch() {
  local what=$1 from=$2
  shift 2
  local status
  # A subshell outside any test, so that set -e holds inside it.
  set +e
  ( set -e; "$@" )
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "Could not fetch $what (a test fixture) from $from." >&2
    echo "Nothing else needs it: scripts/run.sh works without it. Retry with: scripts/fetch-test-components.sh" >&2
    exit 1
  fi
}

fetch "the current yt-dlp" "the Debian archive's unstable suite" fetch_ytdlp
fetch "Deno" "the npm registry (npm pack @deno/linux-x64-glibc)" fetch_deno
