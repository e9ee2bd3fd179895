#!/usr/bin/env bash
# Installs the Debian packages Vexlo needs to build, run and test, if missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-gtk-platformtheme libgl-dev
  qcoro-qt6-dev libavformat-dev libsodium-dev libarchive-dev
  yt-dlp ffmpeg python3 openssl
  xvfb xauth fonts-dejavu-core
  dbus-daemon
  # the browser-cookie tests write Firefox and Chromium cookie stores
  sqlite3
  desktop-file-utils appstream dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm fetches the Deno the tests serve; any installed npm will do.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The real programs the component tests and the demo serve on loopback.
"$(dirname "$0")/fetch-test-components.sh"
