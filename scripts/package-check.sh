#!/usr/bin/env bash
# Builds the two Debian packages (`cpack -G DEB`) and installs them on a Debian 12 root that has
# never seen the project: a minimal root made with debootstrap from this machine's own Debian
# mirror (read from its apt sources), where apt brings their Depends. There it sets the service
# up as the README's checklist does (PostgreSQL 15 with a peer-authenticated role trigtest, a
# self-signed certificate, /etc/trigtest/server.conf), starts it with its unit's own ExecStart
# line as the unit's User= (no systemd runs in a chroot), asks it /v1/health over HTTPS,
# runs the lab's program, verifies the unit with systemd-analyze, then upgrades over the
# installed package and purges it. Ends with a PASS or FAIL line. Runs as root; not part of ctest.
#   package-check.sh [--keep] [--build DIR] [ROOT]
# DIR is the build folder (default build/package-check); ROOT, empty or missing (default a new
# folder under /var/tmp), is removed at the end unless --keep is given.
set -euo pipefail

keep=no
target=""
project=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$project/build/package-check
while [ $# -gt 0 ]; do
    case "$1" in
        --keep) keep=yes ;;
        --build) build=${2:?--build needs a folder}; shift ;;
        -*) echo "usage: $0 [--keep] [--build DIR] [ROOT]" >&2; exit 2 ;;
        *) target=$1 ;;
    esac
    shift
done
[ "$(id -u)" -eq 0 ] || { echo "package-check: debootstrap and chroot need root" >&2; exit 2; }

jobs=${TRIGTEST_JOBS:-6}
suite=bookworm
started=$(date +%s)
step="start"
log() { echo "package-check: $*" >&2; }
# Each step has a bound of its own: a stuck mirror or service fails the check instead of hanging.
bounded() { # seconds command...
    local seconds=$1
    shift
    timeout --kill-after=30 "$seconds" "$@"
}

# shellcheck source=debian-root.sh
. "$project/scripts/debian-root.sh"

status=1
mounted=()
cleanup() {
    local rc=$? pid i
    set +e
    if [ -n "$target" ] && [ -d "$target" ]; then
        # The cluster and the service, if a failure left them running inside.
        for pid in /proc/[0-9]*; do
            [ "$(readlink "$pid/root" 2>/dev/null)" = "$target" ] && kill -9 "${pid#/proc/}" 2>/dev/null
        done
        for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
            umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"
        done
        if [ $keep = no ] && ! grep -q " $target/" /proc/self/mounts; then
            rm -rf --one-file-system "$target"
        else
            log "root kept in $target"
        fi
    fi
    local seconds=$(($(date +%s) - started))
    echo
    if [ $status -eq 0 ] && [ $rc -eq 0 ]; then
        echo "package-check: PASS in $((seconds / 60)) min $((seconds % 60)) s"
    else
        echo "package-check: FAIL at \"$step\" after $((seconds / 60)) min $((seconds % 60)) s"
        [ $rc -ne 0 ] || rc=1
    fi
    exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

step="tools"
missing=()
for tool in debootstrap:debootstrap dpkg-shlibdeps:dpkg-dev file:file cmake:cmake ninja:ninja-build; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    bounded 600 apt-get update -q -o DPkg::Lock::Timeout=300 >&2
    DEBIAN_FRONTEND=noninteractive bounded 600 apt-get install -y -q --no-install-recommends \
        -o DPkg::Lock::Timeout=300 "${missing[@]}" >&2
fi

step="packages"
log "building in $build ($jobs jobs) and packing with cpack -G DEB"
mkdir -p "$build"
bounded 600 cmake -S "$project" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTRIGTEST_BUILD_BENCH=OFF >"$build/package-check.configure.log" 2>&1 ||
    { cat "$build/package-check.configure.log" >&2; exit 1; }
bounded 3600 cmake --build "$build" -j"$jobs" >"$build/package-check.build.log" 2>&1 ||
    { tail -50 "$build/package-check.build.log" >&2; exit 1; }
packages=$build/packages
rm -rf "$packages"
(cd "$build" && bounded 600 cpack -G DEB -B "$packages") >&2
lab_deb=$(ls "$packages"/trigtest_*.deb)
server_deb=$(ls "$packages"/trigtest-server_*.deb)
for deb in "$lab_deb" "$server_deb"; do
    echo "== $(basename "$deb"): $(stat -c %s "$deb") bytes"
    dpkg-deb -f "$deb" Package Version Installed-Size Depends Recommends
done

step="root"
entries=$(host_debian_entries)
mirror=$(printf '%s\n' "$entries" | awk -v suite="$suite" '
    /^URIs:/ { uri = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite && !found) { print uri; found = 1 } }')
[ -n "$mirror" ] || { log "no Debian $suite entry in this machine's apt sources"; exit 1; }

[ -n "$target" ] || target=$(mktemp -d /var/tmp/trigtest-package-check.XXXXXX)
mkdir -p "$target"
# mktemp's 0700 would keep every user but root out of the root's own /.
chmod 755 "$target"
target=$(cd "$target" && pwd)
[ "$target" != / ] || { log "refusing to use / as the root"; exit 2; }
# A fresh root only: the check is of a first installation.
if [ -n "$(ls -A "$target")" ]; then
    log "$target is not empty"
    target=""
    exit 2
fi
log "debootstrap --variant=minbase $suite from the host's mirror into $target"
bounded 1200 debootstrap --variant=minbase "$suite" "$target" "$mirror" >"$build/package-check.debootstrap.log" 2>&1 ||
    { tail -30 "$build/package-check.debootstrap.log" >&2; exit 1; }
rm -f "$target/etc/apt/sources.list"
printf '%s\n' "$entries" >"$target/etc/apt/sources.list.d/debian.sources"
cp -L /etc/resolv.conf "$target/etc/resolv.conf"
# As in an image build: nothing that a package installs starts on its own here (PostgreSQL's
# cluster would, on the host's network).
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod 755 "$target/usr/sbin/policy-rc.d"

mount_in proc proc /proc
mount_in sysfs sysfs /sys
mount_in bind /dev /dev
mount_in devpts devpts /dev/pts
mount_in tmpfs tmpfs /dev/shm

in_root=(chroot "$target" /usr/bin/env -i HOME=/root USER=root LOGNAME=root LANG=C.UTF-8 TERM=dumb
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive)

step="install"
mkdir -p "$target/root/debs"
rm -f "$target"/root/debs/*.deb
cp "$lab_deb" "$server_deb" "$target/root/debs/"
bounded 600 "${in_root[@]}" apt-get update -q >&2
# Without Recommends: the packages' Depends alone must make both programs run.
log "apt-get install ./$(basename "$lab_deb") ./$(basename "$server_deb")"
bounded 900 "${in_root[@]}" sh -c \
    'cd /root/debs && apt-get install -y -q --no-install-recommends ./trigtest_*.deb ./trigtest-server_*.deb' \
    2>&1 | tee "$target/root/install.log" >&2
grep -q 'нет файла настроек /etc/trigtest/server.conf' "$target/root/install.log" ||
    { log "postinst did not say that the service waits for its configuration"; exit 1; }
# What the check itself uses; systemd only for systemd-analyze (it does not run here).
bounded 900 "${in_root[@]}" apt-get install -y -q --no-install-recommends postgresql-15 openssl curl systemd >&2

step="service"
cat >"$target/root/package-check-inside.sh" <<'INSIDE'
set -euo pipefail
fail() { echo "inside: $*" >&2; exit 1; }
says() { echo "inside: $*" >&2; }

step() { says "-- $*"; }
step "the lab's program"
QT_QPA_PLATFORM=offscreen trigtest --version
dpkg -s fonts-liberation2 fonts-urw-base35 >/dev/null
# Its login window opens (offscreen) and stays until it is closed.
desk=$(mktemp -d)
rc=0
HOME=$desk XDG_RUNTIME_DIR=$desk QT_QPA_PLATFORM=offscreen timeout 5 trigtest || rc=$?
[ $rc -eq 124 ] || fail "the program's window ended at once with $rc"

step "what the server package made"
trigtest-server --version
[ "$(getent passwd trigtest | cut -d: -f7)" = /usr/sbin/nologin ] || fail "trigtest has a login shell"
[ "$(stat -c '%U:%G %a' /etc/trigtest)" = "root:trigtest 750" ] || fail "/etc/trigtest is $(stat -c '%U:%G %a' /etc/trigtest)"
[ ! -e /etc/trigtest/server.conf ] || fail "the package wrote a server.conf"
unit=""
for file in /lib/systemd/system/trigtest-server.service /usr/lib/systemd/system/trigtest-server.service; do
    if [ -f "$file" ]; then unit=$file; break; fi
done
[ -n "$unit" ] || fail "no unit file"
[ -L /etc/systemd/system/multi-user.target.wants/trigtest-server.service ] || fail "the unit is not enabled"
example=/usr/share/doc/trigtest-server/server.conf.example

step "systemd-analyze verify $unit"
# It warns of what it ignores and still succeeds: any word from it fails the check.
verified=$(systemd-analyze verify "$unit" 2>&1) || fail "systemd-analyze verify: $verified"
[ -z "$verified" ] || fail "systemd-analyze verify: $verified"
systemd-analyze security --offline=yes "$unit" | tail -1

step "PostgreSQL 15 with the service's role and database"
pg_ctlcluster 15 main start
runuser -u postgres -- createuser trigtest
runuser -u postgres -- createdb -O trigtest trigtest

step "certificate and /etc/trigtest/server.conf"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost \
    -addext subjectAltName=DNS:localhost,IP:127.0.0.1 \
    -keyout /etc/trigtest/server.key -out /etc/trigtest/server.crt 2>/dev/null
cat >/etc/trigtest/server.conf <<'CONF'
[database]
uri=postgresql:///trigtest?host=/var/run/postgresql
[listen]
address=127.0.0.1
port=8443
certificate=/etc/trigtest/server.crt
key=/etc/trigtest/server.key
CONF
chown root:trigtest /etc/trigtest/server.conf /etc/trigtest/server.key /etc/trigtest/server.crt
chmod 640 /etc/trigtest/server.conf /etc/trigtest/server.key /etc/trigtest/server.crt

step "trigtest-server --setup, --set-teacher-password"
runuser -u trigtest -- trigtest-server --setup
head -c 18 /dev/urandom | base64 | runuser -u trigtest -- trigtest-server --set-teacher-password
# Every key of the example is one the service knows, with a value it takes.
example_setup=$(runuser -u trigtest -- trigtest-server --config "$example" --setup)
case "$example_setup" in *'уже готова'*) ;; *) fail "the example configuration is not taken" ;; esac

step "the unit's ExecStart as its User="
user=$(sed -n 's/^User=//p' "$unit")
command=$(sed -n 's/^ExecStart=//p' "$unit")
{ [ -n "$user" ] && [ -n "$command" ]; } || fail "no User= or ExecStart= in $unit"
says "runuser -u $user -- $command"
# shellcheck disable=SC2086 # the unit's words, split as systemd splits these plain ones
runuser -u "$user" -- $command >/root/service.log 2>&1 &
service=$!
answer=""
for _ in $(seq 100); do
    kill -0 "$service" 2>/dev/null || { cat /root/service.log >&2; fail "the service ended"; }
    answer=$(curl --silent --show-error --max-time 5 --cacert /etc/trigtest/server.crt https://localhost:8443/v1/health 2>/dev/null) && break
    sleep 0.2
done
says "GET /v1/health: $answer"
case "$answer" in
    '{'*'"service":"trigtest"'*'}') ;;
    *) cat /root/service.log >&2; fail "no health answer from the service" ;;
esac
# No procps here: the server is the child of runuser.
server=""
server_uid=""
for status in /proc/[0-9]*/status; do
    if grep -q "^PPid:[[:space:]]*$service\$" "$status" 2>/dev/null; then
        server=$(basename "$(dirname "$status")")
        server_uid=$(awk '$1 == "Uid:" { print $2 }' "$status")
        break
    fi
done
[ "$server_uid" = "$(id -u "$user")" ] || fail "the service runs as uid '$server_uid', not as $user"

step "the lab's program checks the service"
QT_QPA_PLATFORM=offscreen trigtest --check-server https://localhost:8443 --store-ca /etc/trigtest/server.crt

# As systemd stops it: SIGTERM to the program itself, which then ends cleanly.
kill -TERM "$server"
rc=0
wait "$service" || rc=$?
cat /root/service.log >&2
[ $rc -eq 0 ] || fail "the service ended with $rc on SIGTERM"
grep -q 'остановлен' /root/service.log || fail "the service did not say it stopped"

step "upgrade over the installed package keeps the configuration"
sum=$(md5sum /etc/trigtest/server.conf)
dpkg -i /root/debs/trigtest-server_*.deb >/dev/null
[ "$(md5sum /etc/trigtest/server.conf)" = "$sum" ] || fail "the upgrade changed server.conf"
[ "$(stat -c '%U:%G %a' /etc/trigtest)" = "root:trigtest 750" ] || fail "the upgrade changed /etc/trigtest"

step "purge"
dpkg --purge trigtest-server trigtest >/dev/null
{ [ ! -e /usr/sbin/trigtest-server ] && [ ! -e "$unit" ]; } || fail "the purge left the program or the unit"
[ ! -e /etc/systemd/system/multi-user.target.wants/trigtest-server.service ] || fail "the purge left the unit enabled"
[ -f /etc/trigtest/server.conf ] || fail "the purge removed the administrator's server.conf"
pg_ctlcluster 15 main stop
says "all checks passed"
INSIDE
# Its own network namespace with only the loopback: port 8443 and PostgreSQL's 5432 there clash
# with nothing on the host, and nothing there reaches out.
log "setting the service up and starting it inside the root"
bounded 300 unshare --net -- /bin/sh -c 'ip link set lo up && exec "$@"' sh \
    chroot "$target" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash /root/package-check-inside.sh >&2

step="done"
status=0
