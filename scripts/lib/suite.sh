# Sourced by scripts/test.sh and scripts/test-sanitizers.sh: runs ctest on a
# build folder as the tests expect to run.

# run_suite <build folder> [ctest arguments...]
# The permission tests mean nothing to root, who may write anywhere, so as
# root the suite runs as an ordinary user.
run_suite() {
  local build=$1
  shift
  local ctest_args=(--test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@")
  if [ "$(id -u)" -ne 0 ]; then
    ctest "${ctest_args[@]}"
    return
  fi
  local user=vexlo-tests dir
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  chown -R "$user" "$build"
  # The user must be able to reach the sources through every parent folder.
  dir=$(pwd)
  while [ "$dir" != "/" ]; do
    chmod o+x "$dir" 2>/dev/null || true
    dir=$(dirname "$dir")
  done
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
    env HOME=/tmp ctest "${ctest_args[@]}"
}
