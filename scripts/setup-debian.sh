#!/usr/bin/env bash
# Installs the Debian packages Vexlo needs, if missing.
#   scripts/setup-debian.sh              to build and run it
#   scripts/setup-debian.sh --headless   and to run it on a virtual display
#   scripts/setup-debian.sh --tests      and to run the tests and the demo,
#                                        with the programs they serve
# Safe to run again, also after it was cut short.
set -euo pipefail
here=$(dirname "$0")
. "$here/lib/debian.sh"

build=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  qcoro-qt6-dev libavformat-dev libsodium-dev libarchive-dev
  # verifies the OpenPGP signature of yt-dlp's SHA2-256SUMS in process
  librnp-dev
  # language names in the user's own words
  libicu-dev
  # a proxy's password goes to the desktop's secret store through QtKeychain
  qtkeychain-qt6-dev
  # lupdate and lrelease make the translation template and the .qm files
  qt6-tools-dev qt6-l10n-tools
)
# What the running app uses.
runtime=(
  ffmpeg
  # the release service and component hosts are https
  ca-certificates
  qt6-gtk-platformtheme fonts-dejavu-core
  # Qt's own texts (standard buttons, file dialogs) in the user's language
  qt6-translations-l10n
  # QtKeychain reaches the Secret Service through libsecret
  libsecret-1-0
  # the download history is a SQLite file, through Qt SQL's SQLite driver
  libqt6sql6-sqlite
)
# xvfb-run needs xauth.
headless=(
  xvfb xauth
)
tests=(
  # Debian 12's yt-dlp is a test fixture; python3 packs the current one
  yt-dlp python3
  # the test certificate authority
  openssl
  # the tests and the demo make OpenPGP keys and signatures with it
  gpg
  # gpg's key and signing operations run through its agent
  gpg-agent
  dbus-daemon
  # the browser-cookie tests write Firefox and Chromium cookie stores
  sqlite3
  # the secret-store tests run a real Secret Service on a private bus
  gnome-keyring
  # and ask it with secret-tool what it holds
  libsecret-tools
  # the launcher entry and metainfo checks
  desktop-file-utils appstream
  # and what GNOME does with a vexlo: link: GLib's gio, and xdg-open
  libglib2.0-bin xdg-utils
  # the hand-over tests slow every disk sync of a launch down with it
  strace
  # cpack's Debian package: dpkg-shlibdeps, and file for its checks
  dpkg-dev file
  # the sanitizer suite (scripts/test-sanitizers.sh) and the fuzz targets
  # build with clang and its sanitizer runtimes; llvm-symbolizer names the
  # lines in a report
  clang libclang-rt-14-dev llvm-14
)

with_tests=0
with_headless=0
for option in "$@"; do
  case $option in
    --tests) with_tests=1; with_headless=1 ;;
    --headless) with_headless=1 ;;
    *) echo "usage: $0 [--headless | --tests]" >&2; exit 2 ;;
  esac
done

packages=("${build[@]}" "${runtime[@]}")
[ "$with_headless" -eq 0 ] || packages+=("${headless[@]}")
if [ "$with_tests" -eq 1 ]; then
  packages+=("${tests[@]}")
  # npm fetches the Deno the tests serve; any installed npm will do.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
apt_install_missing "${packages[@]}"

if [ "$with_tests" -eq 1 ]; then
  # The real programs the component tests and the demo serve on loopback.
  "$here/fetch-test-components.sh"
fi
