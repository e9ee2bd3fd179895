# Sourced by the set-up scripts: what this Debian system installs from, and
# installing packages with apt.

# The main Debian archive this system's own apt sources use (the first one
# that is not the security archive), without a trailing slash.
debian_archive_url() {
  local uri
  uri=$( { grep -hiE '^[[:space:]]*URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null \
             | sed -E 's/^[[:space:]]*URIs:[[:space:]]*//I' | tr ' ' '\n';
           grep -hE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
             | sed -E 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//' | awk '{print $1}'; } \
         | grep -E '^[a-z+]+://' | grep -E '/debian/?$' | grep -v security | head -n1 || true)
  echo "${uri%/}"
}

# Runs apt as root, through sudo for anyone else.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# Installs the named packages that are not installed yet. An earlier run cut
# short (Ctrl+C during apt) is finished first. A failure names the packages
# that are still missing.
apt_install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -gt 0 ] || return 0

  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # dpkg refuses to go on after an interrupted run until it is finished.
  as_root dpkg --configure -a || true
  if as_root apt-get update -q && as_root apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    return 0
  fi
  local still=()
  for p in "${missing[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || still+=("$p")
  done
  echo "Set-up failed: apt could not install ${still[*]:-${missing[*]}} (apt's messages above say why)." >&2
  local unknown=()
  for p in "${still[@]}"; do
    apt-cache show "$p" >/dev/null 2>&1 || unknown+=("$p")
  done
  [ ${#unknown[@]} -eq 0 ] || echo "The archive in this system's apt sources has no package ${unknown[*]}." >&2
  echo "Run the same command again once the archive can be reached; what is installed stays." >&2
  return 1
}
