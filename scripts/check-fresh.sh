#!/usr/bin/env bash
# Runs the README's test command, scripts/test.sh, with warnings as errors,
# in a clean Debian 12 root made with debootstrap, on a clone of the commit
# checked out here (uncommitted changes are not part of it), so that nothing
# installed on this machine can hide a missing set-up step. Arguments go to
# ctest (scripts/check-fresh.sh -R tst_component). Needs root; where no fresh
# root can be made it says why in one line and runs the same here instead.
# CI runs it as .ci/run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/fresh-root.sh

checks='VEXLO_WARNINGS_AS_ERRORS=ON scripts/test.sh "$@"'

if why=$(fresh_root_refusal); then
  echo "check-fresh: no fresh root here ($why); running the checks on this machine"
  exec bash -c "$checks" checks "$@"
fi

commit=$(git rev-parse HEAD)
started=$(date +%s)
root=
cleanup() {
  fresh_root_remove "$root"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fresh_root_lock
echo "check-fresh: making a fresh Debian 12 root from $(debian_archive_url)"
if ! root=$(fresh_root_make); then
  echo "check-fresh: no fresh root here (debootstrap failed, see above); running the checks on this machine"
  exec 9>&-
  exec bash -c "$checks" checks "$@"
fi
echo "check-fresh: root ready in $(($(date +%s) - started)) s at $root"

# Only the commit itself, as a newcomer's clone has it.
git init -q "$root/src/vexlo"
git -C "$root/src/vexlo" fetch -q --depth 1 "file://$(pwd)" "$commit"
git -C "$root/src/vexlo" checkout -q --detach FETCH_HEAD
git -C "$root/src/vexlo" log -1 --format='check-fresh: testing %h %s'

set +e
fresh_root_enter "$root" /bin/bash -c "cd /src/vexlo && $checks" checks "$@"
status=$?
set -e
echo "check-fresh: the checks in the fresh root ended with status $status after $(($(date +%s) - started)) s"
exit "$status"
