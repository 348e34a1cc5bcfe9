#!/usr/bin/env bash
# One store written by each system's build is exported by both builds; every pair of exports
# of one store, and the exports of the two stores, must be the same bytes.
#   crossCheck.sh HOST_TOOL WORKDIR -- WINDOWS_TOOL_COMMAND...
set -euo pipefail

host=$1
work=$2
shift 3
windows=("$@")

rm -rf "$work"
mkdir -p "$work/linux-store" "$work/windows-store"

# Wine sees the host's root as drive Z:.
windowsPath() { printf 'Z:%s' "$(realpath -m "$1" | sed 's|/|\\|g')"; }

"$host" write "$work/linux-store"
"${windows[@]}" write "$(windowsPath "$work/windows-store")"

for store in linux-store windows-store; do
    mkdir -p "$work/$store-by-linux" "$work/$store-by-windows"
    "$host" export "$work/$store" "$work/$store-by-linux"
    "${windows[@]}" export "$(windowsPath "$work/$store")" "$(windowsPath "$work/$store-by-windows")"
done

status=0
for table in results.csv summary.csv items.csv results-period.csv items-period.csv; do
    for other in linux-store-by-windows windows-store-by-linux windows-store-by-windows; do
        if ! cmp "$work/linux-store-by-linux/$table" "$work/$other/$table"; then
            echo "$other/$table differs from linux-store-by-linux/$table" >&2
            status=1
        fi
    done
done
# The files without password hashes (salted, so never alike) are the same bytes too.
for file in kontrolk.erm formlogin.erm formfamil.erm formimja.erm kol.erm itog.erm popytki.erm; do
    if ! cmp "$work/linux-store/$file" "$work/windows-store/$file"; then
        echo "$file differs between the stores the two builds wrote" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "both builds read both stores and export the same bytes"
exit $status
