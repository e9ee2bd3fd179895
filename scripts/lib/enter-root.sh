# Process 1 of a fresh root's namespaces (see fresh_root_enter in
# fresh-root.sh):
#   enter-root.sh ROOT [HOSTDIR:ROOTDIR ...] -- COMMAND...
# Mounts the root's system folders and the given folders, makes ROOT the root
# of the mount namespace (pivot_root rather than chroot, so that the tests'
# user namespaces are allowed there), runs COMMAND and answers its status.
set -euo pipefail
root=$1
shift
binds=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  binds+=("$1")
  shift
done
shift

mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o nosuid,nodev,mode=1777 tmpfs "$root/dev/shm"
for bind in "${binds[@]}"; do
  mkdir -p "$root${bind#*:}"
  mount --bind "${bind%%:*}" "$root${bind#*:}"
done

cd "$root"
mkdir -p .host
pivot_root . .host
cd /
umount -l /.host
rmdir /.host

# Only what reaching the registries needs comes along from outside.
environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
             DEBIAN_FRONTEND=noninteractive)
while IFS='=' read -r name _; do
  case $name in
    CI|TERM|http_proxy|https_proxy|ftp_proxy|all_proxy|no_proxy|HTTP_PROXY|HTTPS_PROXY|FTP_PROXY|ALL_PROXY|NO_PROXY|npm_config_*)
      environment+=("$name=${!name}") ;;
  esac
done < <(env)

# As process 1 this shell also reaps whatever the command orphans; a signal
# is passed on to the command.
env -i "${environment[@]}" "$@" &
command=$!
trap 'kill -TERM "$command" 2>/dev/null || true' INT TERM HUP
status=0
while true; do
  wait "$command" && status=0 || status=$?
  kill -0 "$command" 2>/dev/null || break
done
exit "$status"
