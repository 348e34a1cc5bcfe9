#!/usr/bin/env bash
# Installs trigtest-setup.exe silently into a fresh wine prefix, checks what it put where,
# runs the installed program on its own DLLs, and uninstalls it, checking the store survives.
#   installerTest.sh SETUP STAGE SCRATCH OBJDUMP
set -euo pipefail
setup=$1 stage=$2 scratch=$3 objdump=$4

wine=${TRIGTEST_WINE:-/usr/lib/wine/wine64}
wineserver=${TRIGTEST_WINESERVER:-/usr/lib/wine/wineserver}
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY WINEPATH
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# Runs a program in the prefix and waits until every process it started has ended.
run() { "$wine" "$@"; local status=$?; "$wineserver" -w; return $status; }

"$wineserver" -k 2>/dev/null || true
rm -rf "$scratch"
mkdir -p "$scratch"
run wineboot --init >/dev/null 2>&1
drive="$WINEPREFIX/drive_c"
program="$drive/Program Files/trigtest"
data="$drive/ProgramData/trigtest"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
desktop="$drive/users/Public/Desktop"
name="Тест по тригонометрии"
teacher="Результаты теста по тригонометрии"

# Every DLL a staged file imports is staged too or comes with Windows, and nothing unused is staged.
declare -A system=() staged=() imported=()
# Drivers count too: Qt's print support imports winspool.drv.
for file in "$drive"/windows/system32/*.dll "$drive"/windows/system32/*.drv; do system[$(basename "${file,,}")]=1; done
while IFS= read -r -d '' file; do staged[$(basename "${file,,}")]=1; done < <(find "$stage" -name '*.dll' -print0)
while IFS= read -r -d '' file; do
    while read -r dll; do
        dll=${dll,,}
        imported[$dll]=1
        # API sets (api-ms-win-*, ext-ms-*) are names Windows resolves itself, not files.
        case $dll in api-ms-win-* | ext-ms-*) continue ;; esac
        [ -n "${staged[$dll]:-}" ] || [ -n "${system[$dll]:-}" ] || fail "$(basename "$file") needs $dll, which is not installed"
    done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$stage" \( -name '*.dll' -o -name '*.exe' \) -print0)
for dll in "${!staged[@]}"; do
    # The windows' module is loaded by the program itself when a window opens.
    [ "$dll" = trigtest-windows.dll ] || [ -n "${imported[$dll]:-}" ] || [ -n "$(find "$stage" -mindepth 2 -iname "$dll")" ] ||
        fail "$dll is installed but nothing loads it"
done

store='\\server\trigtest'
run "$setup" /S "/STORE=$store" || fail "the silent install returned $?"
while IFS= read -r -d '' file; do
    relative=${file#"$stage"/}
    [ -f "$program/$relative" ] || fail "not installed: $relative"
done < <(find "$stage" -type f ! -name '*.nsh' -print0)
[ -f "$program/uninstall.exe" ] || fail "no uninstaller"
[ -f "$menu/$name.lnk" ] || fail "no Start-menu shortcut"
[ -f "$menu/$teacher.lnk" ] || fail "no Start-menu shortcut to the teacher's window"
[ -f "$desktop/$name.lnk" ] || fail "no desktop shortcut"
[ -d "$data" ] || fail "no store folder in ProgramData"

# reg export writes UTF-16, which keeps the Russian names intact.
exportKey() {
    local file="$scratch/key.reg"
    rm -f "$file"
    "$wine" reg export "$1" 'Z:'"${file//\//\\}" /y >/dev/null 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r'
}
settings=$(exportKey 'HKLM\Software\trigtest\trigtest')
grep -qxF '[HKEY_LOCAL_MACHINE\Software\trigtest\trigtest\store]' <<<"$settings" &&
    grep -qxF '"folder"="\\\\server\\trigtest"' <<<"$settings" ||
    fail "the store folder is not in the machine-wide settings: $settings"
# Installed again over it for a school service: its address and root certificate go into the same key.
server='https://lab-server.school.local:8443'
run "$setup" /S "/SERVER=$server" "/SERVERCA=C:/trigtest/root ca.crt" || fail "the silent install for a server returned $?"
settings=$(exportKey 'HKLM\Software\trigtest\trigtest')
grep -qxF "\"folder\"=\"$server\"" <<<"$settings" || fail "the server is not in the machine-wide settings: $settings"
grep -qxF '"ca"="C:/trigtest/root ca.crt"' <<<"$settings" || fail "the certificate is not in the machine-wide settings: $settings"
listing=$(exportKey 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\trigtest')
grep -qxF "\"DisplayName\"=\"$name\"" <<<"$listing" || fail "not listed in Programs and Features: $listing"
grep -qF '"UninstallString"="\"C:\\Program Files\\trigtest\\uninstall.exe\""' <<<"$listing" ||
    fail "Programs and Features has no uninstall command"

# Only the installed DLLs: no build folder on the path.
version=$(run 'C:\Program Files\trigtest\trigtest.exe' --version 2>&1 | tr -d '\r') ||
    fail "the installed program did not start: $version"
# Qt's own part of the help ("Options:") is Russian only when its translation is found.
help=$(run 'C:\Program Files\trigtest\trigtest.exe' --help 2>&1 | tr -d '\r') || true
grep -qxF 'Параметры:' <<<"$help" || fail "the installed program does not find Qt's Russian texts: $help"

echo "record" >"$data/fam.erm"
run 'C:\Program Files\trigtest\uninstall.exe' /S || fail "the silent uninstall returned $?"
[ ! -e "$program" ] || fail "left in Program Files: $(cd "$program" && find . -mindepth 1 | head -5 | tr '\n' ' ')"
[ ! -e "$menu/$name.lnk" ] || fail "the Start-menu shortcut stayed"
[ ! -e "$menu/$teacher.lnk" ] || fail "the teacher's Start-menu shortcut stayed"
[ ! -e "$desktop/$name.lnk" ] || fail "the desktop shortcut stayed"
if "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\trigtest' >/dev/null 2>&1; then
    fail "still listed in Programs and Features"
fi
[ "$(cat "$data/fam.erm" 2>/dev/null)" = record ] || fail "uninstalling removed the store's files"
"$wineserver" -k 2>/dev/null || true

if [ $failures -gt 0 ]; then
    echo "$failures installer check(s) failed" >&2
    exit 1
fi
echo "installed, ran ($version) and uninstalled"
