#!/usr/bin/env bash
# A throw-away PostgreSQL 15 cluster for the school-server tests, as a school would run one:
# TLS on with a self-signed certificate, passwords checked with scram-sha-256, TCP without
# TLS refused. It runs as an unprivileged user (postgres through runuser when started by root).
#
#   test-postgres.sh start DIR   starts it; DIR receives root.crt, pgpass, owner.uri, server.log
#   test-postgres.sh stop DIR    stops it and removes everything it made
#
# owner.uri names a database owned by a role that is no superuser but may create roles, the
# account an administrator runs the set-up with; its password is in DIR/pgpass.
set -euo pipefail

mode=${1:-}
dir=${2:-}
if [ -z "$dir" ] || { [ "$mode" != start ] && [ "$mode" != stop ]; }; then
    echo "usage: $0 start|stop DIR" >&2
    exit 2
fi

bin=${TRIGTEST_PG_BIN:-/usr/lib/postgresql/15/bin}
as_server=()
server_user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    server_user=postgres
    as_server=(runuser -u postgres --)
fi

stop() {
    [ -f "$dir/cluster" ] || return 0
    local cluster
    cluster=$(cat "$dir/cluster")
    if [ -f "$cluster/data/postmaster.pid" ]; then
        "${as_server[@]}" "$bin/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    # The log stays with the fixture folder for reading; the cluster itself goes.
    [ -f "$cluster/server.log" ] && cp "$cluster/server.log" "$dir/server.log.last" 2>/dev/null || true
    rm -rf "$cluster"
    rm -f "$dir/cluster"
}

if [ "$mode" = stop ]; then
    stop
    exit 0
fi

mkdir -p "$dir"
stop
rm -f "$dir/owner.uri" "$dir/superuser.uri" "$dir/pgpass" "$dir/root.crt" "$dir/server.log"

cluster=$(mktemp -d /tmp/trigtest-pg.XXXXXX)
echo "$cluster" >"$dir/cluster"
chmod 700 "$cluster"

secret() { head -c 18 /dev/urandom | base64 | tr '+/' 'Ab'; }
superuser_password=$(secret)
owner_password=$(secret)

# The certificate names both ways a client on this machine reaches the server.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 7 \
    -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$cluster/server.key" -out "$cluster/server.crt" 2>/dev/null
chmod 600 "$cluster/server.key"
cp "$cluster/server.crt" "$dir/root.crt"

printf '%s\n' "$superuser_password" >"$cluster/pwfile"
chmod 600 "$cluster/pwfile"
touch "$cluster/server.log"
[ "$(id -u)" -eq 0 ] && chown -R "$server_user" "$cluster"

"${as_server[@]}" "$bin/initdb" -D "$cluster/data" -U postgres --pwfile="$cluster/pwfile" \
    -A scram-sha-256 --no-sync -E UTF8 --locale=C.UTF-8 >"$cluster/initdb.log" 2>&1 || {
    cat "$cluster/initdb.log" >&2
    exit 1
}
rm -f "$cluster/pwfile"

cat >"$cluster/data/pg_hba.conf" <<'EOF'
# TLS and a password, or nothing at all.
hostssl all all 127.0.0.1/32 scram-sha-256
hostssl all all ::1/128 scram-sha-256
host all all 0.0.0.0/0 reject
host all all ::/0 reject
EOF

# shellcheck source=free-port.sh
. "$(dirname "${BASH_SOURCE[0]}")/free-port.sh"

started=
for _ in 1 2 3 4 5; do
    port=$(free_port)
    cat >"$cluster/data/postgresql.auto.conf" <<EOF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$cluster'
ssl = on
ssl_cert_file = '$cluster/server.crt'
ssl_key_file = '$cluster/server.key'
ssl_min_protocol_version = 'TLSv1.2'
password_encryption = 'scram-sha-256'
max_connections = 60
log_connections = on
log_min_error_statement = error
fsync = off
EOF
    if "${as_server[@]}" "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 30 start >/dev/null 2>&1; then
        started=1
        break
    fi
done
if [ -z "$started" ]; then
    echo "The test server did not start:" >&2
    tail -n 20 "$cluster/server.log" >&2
    stop
    exit 1
fi
# The tests read the server's own log: a link, so they see it as it grows.
ln -sf "$cluster/server.log" "$dir/server.log"
chmod 644 "$cluster/server.log"
chmod 711 "$cluster"

umask 077
printf 'localhost:%s:*:postgres:%s\nlocalhost:%s:*:school_owner:%s\n' \
    "$port" "$superuser_password" "$port" "$owner_password" >"$dir/pgpass"
query="sslmode=verify-full&sslrootcert=$dir/root.crt&connect_timeout=10"
echo "postgresql://postgres@localhost:$port/postgres?$query" >"$dir/superuser.uri"
echo "postgresql://school_owner@localhost:$port/school?$query" >"$dir/owner.uri"
umask 022

export PGPASSFILE="$dir/pgpass"
psql=(/usr/lib/postgresql/15/bin/psql -X -q -v ON_ERROR_STOP=1)
# The owner's password goes in as a variable, quoted by psql itself.
"${psql[@]}" -v owner_password="$owner_password" "$(cat "$dir/superuser.uri")" <<'EOF'
CREATE ROLE school_owner LOGIN CREATEROLE PASSWORD :'owner_password';
CREATE DATABASE school OWNER school_owner;
EOF
echo "$port"
