#!/usr/bin/env bash
# Runs the README's two test commands on a Debian 12 that has never seen the project: a minimal
# root made with debootstrap from this machine's own Debian mirror (read from its apt sources),
# the committed HEAD of this checkout cloned into it, then `./scripts/bootstrap.sh test` and
# `./scripts/bootstrap.sh windows` inside it, ending with their times and ctest summaries.
# A green CI on a machine that ran the project before can hide a missing install step; this
# cannot. It builds Qt for Windows from source, so it takes the Qt build's time. Runs as root.
#   fresh-check.sh [--keep] [--only=test|windows] [ROOT]
# ROOT (by default a new folder under /var/tmp) is removed at the end unless --keep is given.
# An existing ROOT that already holds a Debian root is reused: quicker, but no longer fresh;
# with --only it runs just that one command there.
set -euo pipefail

keep=no
target=""
commands=(test windows)
while [ $# -gt 0 ]; do
    case "$1" in
        --keep) keep=yes ;;
        --only=test | --only=windows) commands=("${1#--only=}") ;;
        -*) echo "usage: $0 [--keep] [--only=test|windows] [ROOT]" >&2; exit 2 ;;
        *) target=$1 ;;
    esac
    shift
done
[ "$(id -u)" -eq 0 ] || { echo "fresh-check: debootstrap and chroot need root" >&2; exit 2; }

project=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TRIGTEST_JOBS:-$(nproc 2>/dev/null || echo 2)}
suite=bookworm
log() { echo "fresh-check: $*" >&2; }

commit=$(git -C "$project" rev-parse HEAD)
git -C "$project" diff --quiet HEAD || log "uncommitted changes are not checked, only HEAD $commit"

# shellcheck source=debian-root.sh
. "$project/scripts/debian-root.sh"
entries=$(host_debian_entries)
# The mirror of the main suite itself is the one debootstrap fetches from.
mirror=$(printf '%s\n' "$entries" | awk -v suite="$suite" '
    /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite && !found) { print uri; found = 1 } }')
[ -n "$mirror" ] || { log "no Debian $suite entry in this machine's apt sources"; exit 1; }

if ! command -v debootstrap >/dev/null; then
    log "installing debootstrap"
    apt-get update -q -o DPkg::Lock::Timeout=600
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        -o DPkg::Lock::Timeout=600 debootstrap
fi

[ -n "$target" ] || target=$(mktemp -d /var/tmp/trigtest-fresh.XXXXXX)
mkdir -p "$target"
# It becomes the root's "/": mktemp's 0700 would keep every user but root out of everything
# (the tests' PostgreSQL runs as postgres).
chmod 755 "$target"
target=$(cd "$target" && pwd)
[ "$target" != / ] || { log "refusing to use / as the root"; exit 2; }

mounted=()
cleanup() {
    local status=$? pid i
    # Whatever still runs inside (a lingering wineserver) would keep the mounts busy.
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$target" ] && kill -9 "$pid" 2>/dev/null || true
    done
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
    if [ $keep = no ] && ! grep -q " $target/" /proc/self/mounts; then
        log "removing $target"
        rm -rf --one-file-system "$target"
    else
        log "root kept in $target"
    fi
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -f "$target/etc/debian_version" ]; then
    log "reusing the root in $target (not fresh: what an earlier run installed is still there)"
else
    log "debootstrap --variant=minbase $suite from $mirror into $target"
    debootstrap --variant=minbase "$suite" "$target" "$mirror" >&2
fi
# The root's apt sources are the host's Debian entries, without the source packages a stock
# image leaves out: enabling those is the project's own job.
rm -f "$target/etc/apt/sources.list"
printf '%s\n' "$entries" >"$target/etc/apt/sources.list.d/debian.sources"
cp -L /etc/resolv.conf "$target/etc/resolv.conf"

mount_in proc proc /proc
mount_in sysfs sysfs /sys
mount_in bind /dev /dev
mount_in devpts devpts /dev/pts
mount_in tmpfs tmpfs /dev/shm

# The committed HEAD, cloned the way a new user gets the project (no build folders, no cache).
checkout=/root/trigtest
rm -rf "$target$checkout"
git clone -q --no-checkout "$project" "$target$checkout"
git -C "$target$checkout" checkout -q --detach "$commit"
log "project at $commit in $checkout"

logs="$target/root/fresh-check"
mkdir -p "$logs"
results=()
status=0
for command in "${commands[@]}"; do
    log "./scripts/bootstrap.sh $command ($jobs jobs)"
    start=$(date +%s)
    set +e
    chroot "$target" /usr/bin/env -i HOME=/root USER=root LOGNAME=root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TRIGTEST_JOBS="$jobs" \
        bash -c "cd $checkout && ./scripts/bootstrap.sh $command" </dev/null 2>&1 | tee "$logs/$command.log"
    rc=${PIPESTATUS[0]}
    set -e
    seconds=$(($(date +%s) - start))
    [ "$rc" -eq 0 ] || status=1
    results+=("./scripts/bootstrap.sh $command: exit $rc after $((seconds / 60)) min $((seconds % 60)) s on $jobs jobs")
    while IFS= read -r line; do results+=("    $line"); done < <(
        grep -E '^[0-9]+% tests passed|^Total Test time|^Windows test programs that wine ended' "$logs/$command.log" || true)
done

echo
echo "Fresh Debian $suite root from $mirror, project at $commit:"
printf '%s\n' "${results[@]}"
exit $status
