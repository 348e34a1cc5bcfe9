#!/usr/bin/env bash
# The README's backup and restore, tried on the test service of DIR (test-service.sh): a dump of
# its database, restored into a new one, served by a second service, gives the teacher the same
# tables byte for byte, and its students log in.
#
#   backup-check.sh DIR SERVER
set -euo pipefail
dir=${1:?usage: $0 DIR SERVER}
server=${2:?usage: $0 DIR SERVER}
bin=${TRIGTEST_PG_BIN:-/usr/lib/postgresql/15/bin}
export PGPASSFILE="$dir/pgpass"
work=$(mktemp -d /tmp/trigtest-backup.XXXXXX)
restored_db="restored_$$"
second_pid=
cleanup() {
    [ -n "$second_pid" ] && kill "$second_pid" 2>/dev/null || true
    "$bin/psql" -X -q "$(cat "$dir/superuser.uri")" -c "DROP DATABASE IF EXISTS $restored_db WITH (FORCE)" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

call() { # url path token body
    curl -sS --max-time 20 --cacert "$dir/ca.crt" -H 'Trigtest-Protocol: 1' -H "Authorization: Bearer $3" \
        -H 'Content-Type: application/json' -X POST "$1$2" --data-binary "$4"
}
field() { sed -n "s/.*\"$1\":\"\\([^\"]*\\)\".*/\\1/p"; }

url=$(cat "$dir/url")
teacher_body="{\"password\":\"$(cat "$dir/teacher.password")\"}"
login="backup$$"
call "$url" /v1/seat/register "" "{\"surname\":\"Копия\",\"firstName\":\"Вера\",\"login\":\"$login\",\"password\":\"pw\"}" >/dev/null
token=$(call "$url" /v1/seat/login "" "{\"login\":\"$login\",\"password\":\"pw\",\"host\":\"pc\"}" | field token)
attempt=$(call "$url" /v1/seat/start "$token" '{}' | sed -n 's/.*"attempt":\([0-9]*\).*/\1/p')
call "$url" /v1/seat/finish "$token" "{\"attempt\":$attempt,\"boxes\":\"100100100100100100100\"}" >/dev/null

# The backup, as the README gives it: the service's own role, its own database.
owner_uri=$(cat "$dir/owner.uri")
"$bin/pg_dump" --format=custom --file="$work/trigtest.dump" "$owner_uri"
teacher=$(call "$url" /v1/teacher/login "" "$teacher_body" | field token)
call "$url" /v1/teacher/results "$teacher" '{}' >"$work/before.json"

# The restore, into a database of the same owner.
"$bin/psql" -X -q -v ON_ERROR_STOP=1 "$(cat "$dir/superuser.uri")" -c "CREATE DATABASE $restored_db OWNER school_owner"
restored_uri=${owner_uri/\/school\?/\/$restored_db?}
"$bin/pg_restore" --no-owner --exit-on-error --dbname="$restored_uri" "$work/trigtest.dump"

# shellcheck source=free-port.sh
. "$(dirname "${BASH_SOURCE[0]}")/free-port.sh"
port=$(free_port)
while IFS= read -r line; do
    case "$line" in
        uri=*) printf 'uri=%s\n' "$restored_uri" ;;
        port=*) printf 'port=%s\n' "$port" ;;
        *) printf '%s\n' "$line" ;;
    esac
done <"$dir/server.conf" >"$work/server.conf"
chmod 600 "$work/server.conf"
"$server" --config "$work/server.conf" --setup
"$server" --config "$work/server.conf" >"$work/service.log" 2>&1 &
second_pid=$!
for _ in $(seq 100); do grep -q 'слушает' "$work/service.log" && break; sleep 0.1; done
second="https://localhost:$port"
teacher=$(call "$second" /v1/teacher/login "" "$teacher_body" | field token)
call "$second" /v1/teacher/results "$teacher" '{}' >"$work/after.json"
cmp "$work/before.json" "$work/after.json"
grep -q "\"login\":\"$login\"" "$work/after.json"
status=$(call "$second" /v1/seat/login "" "{\"login\":\"$login\",\"password\":\"pw\",\"host\":\"pc\"}" | field status)
[ "$status" = ok ] || { echo "the restored service did not let the student in: $status" >&2; exit 1; }
echo "restored: $(grep -o '"attempt"' "$work/after.json" | wc -l) results, the same bytes"
