#!/usr/bin/env bash
# Builds the Debian package and checks that it installs with apt on a fresh
# Debian 12 and starts there: a clean root made with debootstrap
# (scripts/lib/fresh-root.sh). Needs root and the Debian archive; says why
# and stops with status 77 (skipped, not passed) otherwise.
# Takes a few minutes (the root and ffmpeg's libraries are downloaded).
set -euo pipefail
cd "$(dirname "$0")/.."

skip() {
  echo "check-package: skipped: $*"
  exit 77
}

. scripts/lib/fresh-root.sh
if why=$(fresh_root_refusal); then
  skip "$why"
fi
# cpack's Debian generator runs dpkg-shlibdeps and file.
apt_install_missing dpkg-dev file >/dev/null || skip "cannot install dpkg-dev and file"

scripts/build.sh
rm -rf build/package
cpack --config build/CPackConfig.cmake -B build/package >/dev/null
deb=$(ls build/package/vexlo_*.deb)
echo "check-package: built $deb"

root=
trap 'fresh_root_remove "$root"' EXIT

fresh_root_lock
started=$(date +%s)
echo "check-package: making a fresh Debian 12 root from $(debian_archive_url)"
root=$(fresh_root_make) || skip "debootstrap could not make a root here"
cp "$deb" "$root/tmp/vexlo.deb"

in_root() {
  fresh_root_enter "$root" "$@"
}
in_root apt-get update -q >/dev/null
# Without recommends: what the package depends on must be enough to start.
in_root apt-get install -y -q --no-install-recommends /tmp/vexlo.deb >/dev/null
echo "check-package: installed with apt ($(in_root dpkg-query -W -f='${Version}' vexlo))"
for file in /usr/bin/vexlo /usr/bin/vexlo-component-mirror /usr/libexec/vexlo/vexlo-child-guard /usr/bin/ffmpeg \
    /usr/share/applications/app.vexlo.Vexlo.desktop /usr/share/metainfo/app.vexlo.Vexlo.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/vexlo.svg /usr/share/icons/hicolor/48x48/apps/vexlo.png \
    /usr/share/icons/hicolor/index.theme; do
  [ -e "$root$file" ] || { echo "check-package: FAILED: $file is missing"; exit 1; }
done

# A user's first start, offline: the component hosts point at a closed port.
mkdir -p "$root/tmp/home/.config/Kitra" "$root/tmp/run"
chmod 700 "$root/tmp/run"
cat >"$root/tmp/home/.config/Kitra/Vexlo.conf" <<'CONF'
[General]
componentsPrimaryHostURL=https://127.0.0.1:9
componentsBackupHostURL=https://127.0.0.1:9
componentsReleaseServiceURL=https://127.0.0.1:9
CONF
app_environment=(env HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/run QT_QPA_PLATFORM=offscreen)
run_app() {
  in_root "${app_environment[@]}" "$@"
}
# In the background; app_started is the PID to end it (and all it started) by.
start_app() {
  fresh_root_start "$root" "${app_environment[@]}" "$@"
  app_started=$fresh_root_started
}
# unshare ignores SIGTERM while it waits for the root; killed, it takes the
# root's first process with it, and that one every process in the root.
stop_app() {
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
# The main window checks the components as soon as it appears, and says so
# in the diagnostic log.
log="$root/tmp/home/.local/share/Vexlo/Logs/debug.log"
start_app timeout 60 vexlo >/dev/null 2>"$root/tmp/vexlo.err"
starting=$app_started
trap 'stop_app "$starting"; fresh_root_remove "$root"' EXIT
shown=0
for _ in $(seq 150); do
  if grep -q '\[UserLog\] Checking required components' "$log" 2>/dev/null; then shown=1; break; fi
  kill -0 "$starting" 2>/dev/null || break
  sleep 0.2
done
stop_app "$starting"
if [ "$shown" -ne 1 ]; then
  cat "$root/tmp/vexlo.err"
  echo "check-package: FAILED: vexlo did not start and show its window"
  exit 1
fi
echo "check-package: vexlo started and showed its window"

# One instance per user there too.
rm -f "$log"
start_app vexlo >/dev/null 2>&1
first=$app_started
trap 'stop_app "$first"; fresh_root_remove "$root"' EXIT
for _ in $(seq 150); do
  grep -q '\[UserLog\] Checking required components' "$log" 2>/dev/null && [ -S "$root/tmp/run/vexlo.socket" ] && break
  sleep 0.2
done
run_app timeout 30 vexlo >/dev/null 2>&1 || { echo "check-package: FAILED: a second launch did not hand over"; exit 1; }
sleep 1
kill -0 "$first" || { echo "check-package: FAILED: the first instance ended"; exit 1; }
grep -q "A second launch brought the running window to the front." \
  "$root/tmp/home/.local/share/Vexlo/Logs/debug.log" \
  || { echo "check-package: FAILED: the running window was not raised"; exit 1; }
stop_app "$first"
echo "check-package: a second launch raised the running window"
echo "check-package: passed in $(($(date +%s) - started)) s"
