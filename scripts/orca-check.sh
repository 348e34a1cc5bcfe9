#!/bin/bash
# Takes trigtest through a student's session with the Orca screen reader and writes down what
# Orca said: registration, failed and successful logins, the test window (Tab through every
# stop, plot a curve, ask Orca where the focus is, finish), the grade history and a refused
# registration.
#
#   scripts/orca-check.sh [-o FILE] [-k] [-s SERVERDIR [-T]] path/to/trigtest
#
# With -s, a third run opens the teacher's window on a school service: the teacher's password
# asked (a wrong one first), the window's stops, and a student's new password typed twice.
# SERVERDIR is a service started as the tests start theirs (scripts/test-service.sh start DIR
# path/to/trigtest-server): its url, ca.crt and teacher.password. -T runs the teacher's run only.
#
# Everything runs in a private X display (Xvfb) with its own session bus, accessibility bus,
# speech-dispatcher and Orca, and a throw-away home, runtime folder and store. Speech goes to
# a speech-dispatcher output module that appends each utterance to a file instead of a sound
# card, after speech-dispatcher's own symbol words ("=" is "равно"), so FILE holds what a
# student would hear, with "### ..." lines naming each step. FILE.orca holds Orca's own log of
# the same strings (its "SPEECH OUTPUT" lines) with the steps. -k keeps the work folder.
#
# Needs the Debian packages orca, at-spi2-core, speech-dispatcher, xvfb, dbus (or dbus-x11),
# xdotool, openbox, x11-utils, locales (for ru_RU.UTF-8) and python3-gi with gir1.2-atspi-2.0 (Orca brings those).
set -euo pipefail

out=$PWD/orca-heard.txt
keep=0
server=
teacher_only=0
usage="usage: $0 [-o FILE] [-k] [-s SERVERDIR [-T]] path/to/trigtest"
while getopts "o:ks:T" opt; do
    case $opt in
        o) out=$(realpath -m "$OPTARG") ;;
        k) keep=1 ;;
        s) server=$(realpath "$OPTARG") ;;
        T) teacher_only=1 ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "$usage" >&2; exit 2; }
if [ -n "$server" ]; then
    for file in url ca.crt teacher.password; do
        [ -s "$server/$file" ] || { echo "no $file in $server: set the server up first" >&2; exit 2; }
    done
fi
app=$(realpath "$1")
[ -x "$app" ] || { echo "not an executable: $app" >&2; exit 2; }

python=/usr/bin/python3 # the system one: it has the AT-SPI bindings
for tool in Xvfb openbox xprop dbus-daemon speech-dispatcher orca xdotool localedef "$python"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "missing: $launcher (at-spi2-core)" >&2; exit 2; }
modules=$(dirname "$(find /usr/lib -name sd_generic -type f 2>/dev/null | head -1)")
[ -x "$modules/sd_generic" ] || { echo "missing: speech-dispatcher's sd_generic module" >&2; exit 2; }

work=$(mktemp -d /tmp/orca-check.XXXXXX)
heard=$work/heard.txt
steps=$work/steps.txt
pids=()

# A process and everything it started, children first, by id.
kill_tree() {
    local pid=$1 child
    for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do kill_tree "$child"; done
    kill -TERM "$pid" 2>/dev/null || true
}

stop_all() {
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill -0 "$pid" 2>/dev/null || continue
        kill_tree "$pid"
        for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
    done
    pids=()
}

cleanup() {
    stop_all
    if [ "$keep" = 1 ]; then echo "work folder kept: $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Whole run: a hung step must not hang the caller.
( sleep "${ORCA_CHECK_TIMEOUT:-600}"; echo "orca-check: timed out" >&2; kill -TERM $$ ) &
pids+=($!)

mkdir -p "$work"/{home,run,store,locale,speech/modules,speech/log}
chmod 700 "$work/run"
export HOME=$work/home
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config
export XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
unset QT_QPA_PLATFORM SESSION_MANAGER
# Orca, speech-dispatcher and the program as on a Russian desktop.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8"
    export LOCPATH=$work/locale
fi
{ export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE=ru; } 2>/dev/null
# No sound card: whatever still opens the default ALSA device gets a sink.
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"

# --- display, buses -------------------------------------------------------------------------
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
# A window manager gives each new window the focus, as a desktop does.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

"$launcher" --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
# The desktop's "screen reader on".
for property in IsEnabled ScreenReaderEnabled; do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status "string:$property" \
        variant:boolean:true >/dev/null
done

# --- speech ---------------------------------------------------------------------------------
cat >"$work/speech/speechd.conf" <<EOF
LogLevel 3
LogDir "$work/speech/log"
DefaultLanguage "ru"
DefaultVolume 100
AudioOutputMethod "alsa"
SymbolsPreproc "char"
SymbolsPreprocFile "gender-neutral.dic"
SymbolsPreprocFile "font-variants.dic"
SymbolsPreprocFile "symbols.dic"
SymbolsPreprocFile "emojis.dic"
SymbolsPreprocFile "orca.dic"
SymbolsPreprocFile "orca-chars.dic"
AddModule "textlog" "sd_generic" "textlog.conf"
DefaultModule textlog
EOF
# One utterance a line; long texts are not cut into chunks.
cat >"$work/speech/modules/textlog.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \'\$DATA\' >> $heard"
GenericCmdDependency "printf"
GenericMaxChunkLength 100000
GenericDelimiters ""
GenericLanguage "ru" "ru" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "ru" "MALE1" "ru"
AddVoice "en" "MALE1" "en"
EOF
export SPEECHD_ADDRESS=unix_socket:$work/run/speechd.sock
speech-dispatcher -s -t 0 -C "$work/speech" -m "$modules" -S "$work/run/speechd.sock" \
    >"$work/speechd.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/run/speechd.sock" ] && break; sleep 0.1; done
[ -S "$work/run/speechd.sock" ] || { echo "speech-dispatcher did not start" >&2; exit 1; }

: >"$heard"
# Orca's own launcher finds other Orcas by the process name "orca" for the whole user, refuses
# to start beside them, and "--replace" kills them all. This copy starts Orca's main loop
# itself under the interpreter's name: other Orcas on the machine and this one leave each
# other alone; each talks only to its own buses.
cat >"$work/orca-run.py" <<'EOF'
import sys
from orca import debug
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w")
from orca import orca
manager = orca.getSettingsManager()
manager.activate(None, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
EOF
"$python" "$work/orca-run.py" "$work/orca-debug.txt" >"$work/orca.out" 2>&1 &
orca_pid=$!
pids+=($orca_pid)
for _ in $(seq 150); do [ -s "$heard" ] && break; sleep 0.1; done
[ -s "$heard" ] || { echo "Orca said nothing at its start" >&2; exit 1; }

# --- helpers --------------------------------------------------------------------------------
cat >"$work/focus.py" <<'EOF'
# Prints "window role|window|role|name" of the focused control of the active window of trigtest.
import sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

# Containers and tab bars may keep a focused state once the focus has gone on (Orca follows
# the focus events, not the states): another focused control comes first.
STALE = ("filler", "panel", "page tab list", "page tab")

def focused_all(node, found, depth=0):
    if depth > 30:
        return
    try:
        if node.get_state_set().contains(Atspi.StateType.FOCUSED):
            found.append(node)
        for i in range(node.get_child_count()):
            focused_all(node.get_child_at_index(i), found, depth + 1)
    except Exception:
        pass

def focused(node):
    found = []
    focused_all(node, found)
    for control in found:
        if control.get_role_name() not in STALE:
            return control
    return found[0] if found else None

desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if not app or app.get_name() != "trigtest":
        continue
    for j in range(app.get_child_count()):
        window = app.get_child_at_index(j)
        try:
            if not window.get_state_set().contains(Atspi.StateType.ACTIVE):
                continue
            control = focused(window) or window
            print("%s|%s|%s|%s" % (window.get_role_name(), window.get_name(),
                                   control.get_role_name(), control.get_name()))
            sys.exit(0)
        except Exception:
            pass
EOF

now() { date +%H:%M:%S.%6N; }
mark() {
    printf '\n### %s\n' "$*" >>"$heard"
    printf '%s - ### %s\n' "$(now)" "$*" >>"$steps"
}
# Waits until Orca has been quiet for $1 seconds (at most $2).
settle() {
    local quiet=${1:-1.2} limit=${2:-12} size last=-1 still=0 waited=0
    while awk -v w="$waited" -v l="$limit" 'BEGIN { exit !(w < l) }'; do
        size=$(stat -c %s "$heard")
        if [ "$size" = "$last" ]; then
            still=$(awk -v s="$still" 'BEGIN { print s + 0.2 }')
            awk -v s="$still" -v q="$quiet" 'BEGIN { exit !(s >= q) }' && return 0
        else
            still=0
            last=$size
        fi
        sleep 0.2
        waited=$(awk -v w="$waited" 'BEGIN { print w + 0.2 }')
    done
}
focused() { timeout 10 "$python" "$work/focus.py" 2>/dev/null || true; }
key() { xdotool key --clearmodifiers "$@"; settle; }
# A student's pace, so that Orca answers each key.
typed() { xdotool type --delay 300 -- "$1"; settle; }
app_running() { [ -n "${app_pid:-}" ] && kill -0 "$app_pid" 2>/dev/null; }

# Tab (at most $2 times) until the focused control's "role|name" matches the regex $1.
tab_to() {
    local pattern=$1 limit=${2:-50} here
    here=$(focused)
    for ((n = 0; n < limit; n++)); do
        if printf '%s' "$here" | cut -d'|' -f3- | grep -Eq -- "$pattern"; then return 0; fi
        key Tab
        here=$(focused)
    done
    mark "NOT FOUND on the Tab path: $pattern (focus: $here)"
    return 1
}
# The same backwards: Shift+Tab.
backtab_to() {
    local pattern=$1 limit=${2:-50} here
    here=$(focused)
    for ((n = 0; n < limit; n++)); do
        if printf '%s' "$here" | cut -d'|' -f3- | grep -Eq -- "$pattern"; then return 0; fi
        key shift+Tab
        here=$(focused)
    done
    mark "NOT FOUND on the Shift+Tab path: $pattern (focus: $here)"
    return 1
}
# Tab through every stop of $1 (at most $2 keys) until the focus is back on the first, which
# stays in $first.
tab_round() {
    first=$(focused)
    mark "first focus of $1: $first"
    mark "Tab through every stop of $1, back to the first"
    for ((n = 0; n < $2; n++)); do
        key Tab
        [ "$(focused)" = "$first" ] && break
    done
}
press() {
    local pattern=$1 settle_for=${2:-2}
    mark "Tab to \"$pattern\""
    tab_to "$pattern" || return 1
    mark "Space on \"$pattern\""
    xdotool key space
    settle "$settle_for" 20
}

wait_window() { # $1 title (regex), $2 seconds
    for _ in $(seq $((${2:-15} * 5))); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    mark "NO WINDOW: $1"
    return 1
}
focus_window() {
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] || { mark "NO WINDOW: $1"; return 1; }
    mark "window \"$1\" brought to the front"
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    settle 1.5
}
# A notice box is a dialog or alert: close it with Enter on its OK.
close_notice() {
    local here
    here=$(focused)
    case ${here%%|*} in
        dialog | alert | "file chooser")
            mark "Enter on the notice \"$(printf '%s' "$here" | cut -d'|' -f2)\""
            xdotool key Return
            settle 1.5
            ;;
        *) mark "no notice open (focus: $here)" ;;
    esac
}

start_app() {
    mark "start: trigtest --store (the same store every run)"
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb \
        "$app" --store "$work/store" >>"$work/app.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    wait_window "^Вход в систему$" 20
    focus_window "^Вход в систему$"
    settle 2
}
wait_app_end() {
    for _ in $(seq 75); do app_running || { mark "the program has ended"; return 0; }; sleep 0.2; done
    mark "the program is STILL RUNNING"
    kill_tree "$app_pid"
}

# Onto the login window's picture by Tab; when the focus is on it already, off it and back.
reach_picture() {
    if focused | cut -d'|' -f3- | grep -Eq '^image\|'; then
        key shift+Tab
        key Tab
    else
        tab_to '^image\|' 8
    fi
}

# The A box of the plotter and the plot area are found by their names.
a_box='сжатия по оси y'

# A step that misses is written down and the run goes on.
set +e

if [ "$teacher_only" = 0 ]; then
# --- run 1: a fresh store; the password box; registration ------------------------------------
start_app
mark "type \"petrov\" into the login box as it opened"
typed petrov
mark "Tab"
key Tab
mark "type \"wrong1\" into the password box"
typed wrong1
press '^push button\|Регистрация$'
wait_window "^Регистрация$" 10 || true
settle 1.5
press '^push button\|Зарегистрироваться$' 2
close_notice
mark "Tab to every stop of the registration window, filling the fields"
tab_to '^(text|entry)\|Фамилия' 6 && typed "Петров"
key Tab
tab_to '^(text|entry)\|Имя' 4 && typed "Пётр"
key Tab
tab_to '^(text|entry)\|Логин' 4 && typed petrov
key Tab
tab_to '^(password text|text|entry)\|Пароль' 4 && typed secret7
key Tab
press '^push button\|Зарегистрироваться$' 3
close_notice
wait_app_end

# --- run 2: logins, the test, the history, a taken login ---------------------------------------
start_app
mark "Tab round to the login box (Tab focus selects its text)"
key Tab
tab_to '^text\|Логин$' 8
typed nobody
mark "Tab"
key Tab
typed wrong1
press '^push button\|ВХОД$' 3
mark "Tab to the login window's picture, on which the status lines are printed"
reach_picture
mark "Tab to the login box"
tab_to '^text\|Логин$' 8
typed petrov
mark "Tab"
key Tab
typed wrong1
press '^push button\|ВХОД$' 3
mark "Tab to the login window's picture"
reach_picture
mark "Tab to the password box"
tab_to '^(password text|text)\|Пароль$' 8
typed secret7
press '^push button\|ВХОД$' 3
wait_window "^Вход выполнен$" 10 && settle 2
mark "focus: $(focused)"
press '^push button\|Пройти +тестирование$' 3
if wait_window "^Прохождение тестирования$" 10; then
    settle 2
    if [ "$(focused | cut -d'|' -f2)" != "Прохождение тестирования" ]; then
        mark "the test window opened WITHOUT the focus"
        focus_window "^Прохождение тестирования$"
    fi
    tab_round "the test window" 90
    mark "type \"2\" into the A box"
    tab_to "$a_box" 40 && typed 2
    press 'Построить +график' 3
    mark "Tab to the plot area"
    for ((n = 0; n < 90; n++)); do
        [ "$(focused)" = "$first" ] && break
        key Tab
    done
    mark "Orca's \"where am I\" (KP_Enter) on the plot area"
    key KP_Enter
    mark "Shift+Tab to \"Закончить  тест\""
    backtab_to 'Закончить +тест' 20
    press 'Закончить +тест' 3
    close_notice
fi
focus_window "^Вход выполнен$" || true
press '^push button\|Посмотреть историю оценок$' 2 && close_notice
focus_window "^Вход в систему$" || true
press '^push button\|Регистрация$' && wait_window "^Регистрация$" 10 || true
settle 1.5
mark "fill the registration fields with the taken login"
tab_to '^(text|entry)\|Фамилия' 6 && typed "Сидоров"
key Tab
tab_to '^(text|entry)\|Имя' 4 && typed "Иван"
key Tab
tab_to '^(text|entry)\|Логин' 4 && typed petrov
key Tab
tab_to '^(password text|text|entry)\|Пароль' 4 && typed other9
key Tab
press '^push button\|Зарегистрироваться$' 3
close_notice
mark "Tab to the login's mark"
tab_to 'Отметка: логин' 12 || true
focus_window "^Вход в систему$" || true
press '^push button\|Выход$' 1 || true
wait_app_end
fi

# --- run 3: the teacher's window on a school server -------------------------------------------
if [ -n "$server" ]; then
    mark "start: trigtest --teacher on the school service (no password in the environment)"
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb TRIGTEST_TEACHER_PASSWORD= \
        "$app" --teacher --store "$(tr -d '\r' <"$server/url")" --store-ca "$server/ca.crt" >>"$work/app.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    if wait_window "^Пароль учителя$" 30; then
        focus_window "^Пароль учителя$"
        mark "focus: $(focused)"
        mark "type a wrong password"
        typed wrong-password
        mark "Enter"
        key Return
        settle 2 20
        close_notice
        wait_window "^Пароль учителя$" 20 && focus_window "^Пароль учителя$"
        mark "type the teacher's password"
        xdotool type --delay 100 -- "$(tr -d '\r' <"$server/teacher.password")"
        settle
        mark "Enter"
        key Return
        settle 3 30
    fi
    if wait_window "^Результаты тестирования$" 30; then
        focus_window "^Результаты тестирования$"
        settle 3 30
        tab_round "the teacher's window" 60
        press 'Сменить пароль ученика' 2
        if wait_window "^Новый пароль ученика$" 10; then
            settle 1.5
            mark "focus: $(focused)"
            tab_to '^text\|Логин ученика$' 6 && typed uchenik0
            key Tab
            mark "type the new password, then a different one again"
            typed novyi-7
            key Tab
            typed novyi-8
            mark "Tab to the remark"
            tab_to 'Замечание' 6 || true
            mark "Shift+Tab back to the second box, mend it"
            backtab_to 'Новый пароль ещё раз' 6 && { key ctrl+a; typed novyi-7; }
            press '^push button\|Сменить пароль$' 3
            close_notice
        fi
        focus_window "^Результаты тестирования$" || true
        mark "Alt+F4 on the teacher's window"
        key alt+F4
    fi
    wait_app_end
fi

# --- what was said -----------------------------------------------------------------------------
# Orca writes its log on the way out.
kill -TERM "$orca_pid" 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$orca_pid" 2>/dev/null || break; sleep 0.1; done
"$python" - "$work/orca-debug.txt" "$steps" >"$out.orca" <<'EOF'
import re, sys
said = re.compile(r"^(\d\d:\d\d:\d\d\.\d{6}) - SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?\{.*\}$")
lines = []
with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
    for line in log:
        m = said.match(line.rstrip("\n"))
        if m:
            lines.append((m.group(1), "  " + m.group(2)))
with open(sys.argv[2], encoding="utf-8") as steps:
    for line in steps:
        time, _, text = line.rstrip("\n").partition(" - ")
        lines.append((time, "\n" + text))
for _, text in sorted(lines, key=lambda item: item[0]):
    print(text)
EOF
cp "$heard" "$out"
cat "$out"
echo
echo "heard: $out; Orca's own strings: $out.orca" >&2
