# Sourced by scripts/check-fresh.sh and scripts/check-package.sh: a clean
# Debian 12 (bookworm) root made with debootstrap from this system's own
# archive, reaching the package registries the way this system does, and a
# way to run commands inside it. Needs root.
#
# What is kept between runs on this machine (never anything built from the
# project) lives under $fresh_root_cache: the debootstrap tarball, apt's
# downloaded packages and lists, and npm's cache.

fresh_root_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$fresh_root_lib/debian.sh"

fresh_root_cache=${VEXLO_FRESH_ROOT_CACHE:-/var/cache/vexlo-ci}
fresh_root_suite=bookworm

# Prints why no fresh root can be made here and fails, or succeeds quietly.
# Installs debootstrap when it is missing.
fresh_root_refusal() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "debootstrap and the root's mounts need root (run it with sudo)"
    return 0
  fi
  if [ -z "$(debian_archive_url)" ]; then
    echo "no Debian archive in this system's apt sources"
    return 0
  fi
  local refused
  if ! refused=$(unshare --mount --pid --fork --propagation private true 2>&1); then
    # In a plain chroot the root is no mount point, so unshare cannot make
    # it private: its own words say which it is.
    echo "unshare cannot make mount and process namespaces here (${refused:-no reason given}; a plain chroot gives none)"
    return 0
  fi
  if ! command -v debootstrap >/dev/null; then
    if ! apt_install_missing debootstrap >&2 || ! command -v debootstrap >/dev/null; then
      echo "debootstrap is not installed and apt-get could not install it"
      return 0
    fi
  fi
  return 1
}

# Holds the caches for this shell until it exits: two runs at once would
# fight over apt's locks in the shared package folders. Call it in the
# script itself, not in a subshell, which would let go at once.
fresh_root_lock() {
  mkdir -p "$fresh_root_cache"
  exec 9>>"$fresh_root_cache/lock"
  if ! flock -n 9; then
    echo "Waiting for another fresh-root run on this machine (it uses $fresh_root_cache)..." >&2
    flock 9
  fi
}

# The cached minbase tarball, made when missing or older than a month.
fresh_root_tarball() {
  local mirror=$1 arch tarball
  arch=$(dpkg --print-architecture)
  tarball=$fresh_root_cache/debootstrap-$fresh_root_suite-$arch-minbase.tgz
  if [ -z "$(find "$tarball" -mtime -30 2>/dev/null)" ]; then
    mkdir -p "$fresh_root_cache"
    local work
    work=$(mktemp -d /var/tmp/vexlo-debootstrap.XXXXXX)
    echo "Fetching the Debian 12 base system from $mirror (kept in $fresh_root_cache)..." >&2
    if ! debootstrap --variant=minbase --make-tarball="$tarball.part" "$fresh_root_suite" "$work" "$mirror" \
         >"$work.log" 2>&1; then
      tail -5 "$work.log" >&2
      rm -rf "$work" "$work.log" "$tarball.part"
      return 1
    fi
    mv "$tarball.part" "$tarball"
    rm -rf "$work" "$work.log"
  fi
  echo "$tarball"
}

# Makes a fresh root in a new folder and prints its path.
fresh_root_make() {
  local mirror root tarball
  mirror=$(debian_archive_url)
  tarball=$(fresh_root_tarball "$mirror") || return 1
  root=$(mktemp -d /var/tmp/vexlo-fresh-root.XXXXXX)
  chmod 755 "$root"
  if ! debootstrap --variant=minbase --unpack-tarball="$tarball" "$fresh_root_suite" "$root" "$mirror" \
       >"$root.log" 2>&1; then
    tail -5 "$root.log" >&2
    rm -f "$root.log"
    rm -rf --one-file-system "$root"
    # A damaged tarball is made anew next time.
    rm -f "$tarball"
    return 1
  fi
  rm -f "$root.log"
  fresh_root_configure "$root"
  echo "$root"
}

# Carries into the root how this system reaches the archive and the npm
# registry: the Debian apt sources with their keys, apt's Acquire settings
# (proxies, validity checks), the name resolver and hosts, the certificate
# authorities added locally, and npm's own configuration.
fresh_root_configure() {
  local root=$1 file
  rm -f "$root/etc/apt/sources.list"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && grep -qi debian "$file" && cp "$file" "$root$file"
  done
  for file in /etc/apt/apt.conf /etc/apt/apt.conf.d/*; do
    [ -f "$file" ] && grep -qi 'Acquire' "$file" && cp "$file" "$root$file"
  done
  for file in /etc/apt/auth.conf /etc/apt/auth.conf.d/* /etc/apt/trusted.gpg /etc/apt/trusted.gpg.d/* \
              /etc/apt/keyrings/*; do
    [ -f "$file" ] || continue
    mkdir -p "$root$(dirname "$file")"
    cp -p "$file" "$root$file"
  done
  for file in /etc/resolv.conf /etc/hosts /etc/gai.conf; do
    [ -f "$file" ] && cp -L "$file" "$root$file"
  done
  # ca-certificates, once installed there, adds these to the root's store.
  if compgen -G "/usr/local/share/ca-certificates/*" >/dev/null; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp -a /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
  fi
  for file in /etc/npmrc /usr/etc/npmrc "$HOME/.npmrc"; do
    [ -f "$file" ] || continue
    case $file in
      "$HOME"/*) mkdir -p "$root/root"; cp "$file" "$root/root/.npmrc" ;;
      *) mkdir -p "$root$(dirname "$file")"; cp "$file" "$root$file" ;;
    esac
  done
}

# Runs a command inside the root as its process 1, in mount and process
# namespaces of its own: /proc, /sys, /dev, /dev/pts and /dev/shm are mounted
# there only, so they go away with the command however it ends, and so does
# every process it left behind. The caches are mounted into the root.
fresh_root_enter() {
  fresh_root_command "$@"
  "${fresh_root_argv[@]}"
}

# The same in the background. fresh_root_started is then the PID of the
# process that holds the root's namespaces: killing it (SIGKILL; it ignores
# SIGTERM) ends every process in the root.
fresh_root_start() {
  fresh_root_command "$@"
  "${fresh_root_argv[@]}" &
  fresh_root_started=$!
}

# Sets fresh_root_argv to the command line of fresh_root_enter ROOT COMMAND...
fresh_root_command() {
  local root=$1
  shift
  mkdir -p "$fresh_root_cache/apt-archives/partial" "$fresh_root_cache/apt-lists/partial" "$fresh_root_cache/npm"
  fresh_root_argv=(unshare --mount --pid --fork --kill-child --propagation private --
    bash "$fresh_root_lib/enter-root.sh" "$root"
    "$fresh_root_cache/apt-archives:/var/cache/apt/archives"
    "$fresh_root_cache/apt-lists:/var/lib/apt/lists"
    "$fresh_root_cache/npm:/root/.npm"
    -- "$@")
}

# Removes a root made by fresh_root_make.
fresh_root_remove() {
  local root=$1
  [ -n "$root" ] && [ -d "$root" ] || return 0
  # Nothing is mounted there on this side: the mounts lived in the
  # command's own namespace.
  rm -rf --one-file-system "$root"
}
