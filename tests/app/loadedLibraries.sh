#!/usr/bin/env bash
# The program run for a command-line export loads Qt Core and nothing of the windows; run for a
# window it loads its windows' module. glibc's loader says what it loads (LD_DEBUG=files).
set -uo pipefail
program=$1
store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT

loaded=$(LD_DEBUG=files "$program" --export-variants - 2>&1 >/dev/null | grep -o 'file=[^ ]*')
grep -q 'file=libQt6Core' <<<"$loaded" || { echo "the loader named no Qt Core:"; echo "$loaded"; exit 1; }
if grep -E 'file=(libQt6Gui|libQt6Widgets|.*trigtest-windows)' <<<"$loaded"; then
    echo "an export loaded the windows"
    exit 1
fi

# The login window opens offscreen and stays open until the time is up.
loaded=$(QT_QPA_PLATFORM=offscreen TRIGTEST_STORE="$store" LD_DEBUG=files timeout 5 "$program" 2>&1 >/dev/null |
    grep -o 'file=[^ ]*')
grep -q 'trigtest-windows' <<<"$loaded" || { echo "the window's start loaded no windows' module"; exit 1; }
grep -q 'file=libQt6Widgets' <<<"$loaded" || { echo "the windows' module brought no Qt Widgets"; exit 1; }
