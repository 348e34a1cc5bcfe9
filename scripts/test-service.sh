#!/usr/bin/env bash
# A throw-away school service for the tests: a PostgreSQL cluster (test-postgres.sh), the
# service set up on it with a certificate signed by a root of its own, the teacher's password
# set, and the service started in the background.
#
#   test-service.sh start DIR SERVER   SERVER is the trigtest-server program; DIR receives
#                                      url, ca.crt, other-ca.crt, teacher.password, server.conf,
#                                      service.log (and the cluster's files)
#   test-service.sh stop DIR           stops both and removes what they made
#
# A second service runs on the same database with generated variants ([test] variants=generated),
# for the tests of a lab whose service generates: url-generated, server-generated.conf and
# service-generated.log in DIR; the same certificate, teacher's password and accounts.
set -euo pipefail

mode=${1:-}
dir=${2:-}
server=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -z "$dir" ] || { [ "$mode" != start ] && [ "$mode" != stop ]; } || { [ "$mode" = start ] && [ -z "$server" ]; }; then
    echo "usage: $0 start DIR SERVER | stop DIR" >&2
    exit 2
fi

stop_service() {
    local file pid
    for file in "$dir/service.pid" "$dir/service-generated.pid"; do
        [ -f "$file" ] || continue
        pid=$(cat "$file")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        rm -f "$file"
    done
}

# Starts the service of config file $1, its pid in $2 and its output in $3.
# Starts a service with configuration $1 on a free port (written into it), its pid in $2 and
# its log in $3, and prints the port. A port taken between the choice and the bind (tests run
# side by side) is chosen again.
serve() {
    local port
    for _ in 1 2 3 4 5; do
        port=$(free_port) || break
        sed -i "s/^port=.*/port=$port/" "$1"
        nohup "$server" --config "$1" >"$3" 2>&1 </dev/null &
        echo $! >"$2"
        for _ in $(seq 100); do
            grep -q 'слушает' "$3" && { echo "$port"; return 0; }
            kill -0 "$(cat "$2")" 2>/dev/null || break
            sleep 0.1
        done
        kill "$(cat "$2")" 2>/dev/null || true
        grep -q 'занят' "$3" || break
    done
    echo "the service did not start" >&2
    cat "$3" >&2
    exit 1
}

if [ "$mode" = stop ]; then
    stop_service
    bash "$here/test-postgres.sh" stop "$dir"
    exit 0
fi

mkdir -p "$dir"
stop_service
bash "$here/test-postgres.sh" start "$dir" >/dev/null
export PGPASSFILE="$dir/pgpass"

secret() { head -c 18 /dev/urandom | base64 | tr '+/' 'Ab'; }

# A school's own root, and the service's certificate signed with it for both names a PC here uses.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 7 -subj "/CN=trigtest test root" \
    -keyout "$dir/ca.key" -out "$dir/ca.crt" 2>/dev/null
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 7 -subj "/CN=another root" \
    -keyout "$dir/other-ca.key" -out "$dir/other-ca.crt" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=localhost" \
    -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$dir/server.ext"
openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" -CAcreateserial -days 7 \
    -extfile "$dir/server.ext" -out "$dir/server.crt" 2>/dev/null
chmod 600 "$dir/server.key" "$dir/ca.key" "$dir/other-ca.key"

# shellcheck source=free-port.sh
. "$(dirname "${BASH_SOURCE[0]}")/free-port.sh"
port=$(free_port)

# The suites register and start many tests from this one address: the hourly bounds are wide
# here; the tests of the bounds run a service of their own.
umask 077
cat >"$dir/server.conf" <<CONF
[database]
uri=$(cat "$dir/owner.uri")
connections=12

[listen]
address=127.0.0.1
port=$port
certificate=$dir/server.crt
key=$dir/server.key

[limits]
connections_per_address=64
registrations_per_hour=100000
attempts_per_hour=100000
address_slow_after=1000
login_slow_after=1000
CONF
umask 022

"$server" --config "$dir/server.conf" --setup >"$dir/setup.log" 2>&1 || { cat "$dir/setup.log" >&2; exit 1; }
secret >"$dir/teacher.password"
"$server" --config "$dir/server.conf" --set-teacher-password <"$dir/teacher.password" >>"$dir/setup.log" 2>&1 ||
    { cat "$dir/setup.log" >&2; exit 1; }

port=$(serve "$dir/server.conf" "$dir/service.pid" "$dir/service.log") || exit 1

umask 077
cp "$dir/server.conf" "$dir/server-generated.conf"
printf '\n[test]\nvariants=generated\n' >>"$dir/server-generated.conf"
umask 022
generated_port=$(serve "$dir/server-generated.conf" "$dir/service-generated.pid" "$dir/service-generated.log") || exit 1

echo "https://localhost:$generated_port" >"$dir/url-generated"
echo "https://localhost:$port" >"$dir/url"
echo "https://localhost:$port"
