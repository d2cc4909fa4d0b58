#!/usr/bin/env bash
# Drives the real program on a virtual X display with synthetic mouse and key
# input, the way a person would:
#   1. open a sparse 6 GiB file, go to an address above 4 GiB, type a byte,
#      save, exit; then read the byte back from disk;
#   2. start a copy of the program that has no driver beside it, try to open a
#      file and read the error boxes it shows;
#   3. with a keyboard layout that has dead keys, compose two characters in
#      the text grid, check on a screenshot that the Edits list draws both
#      addresses whole, save and read the bytes back.
#
# Usage: run_e2e.sh PATH/TO/vexilator [ARTIFACT_DIR]
# ARTIFACT_DIR receives screenshots and logs when a step fails.
# With VEX_E2E_SMOKE=1 only one short step runs, for an installed program:
# it starts (through its link, as given), opens a small file without an error
# box and exits; a screenshot of the open file is left in ARTIFACT_DIR.
set -euo pipefail

exe=${1:?usage: run_e2e.sh PATH/TO/vexilator [ARTIFACT_DIR]}
# Not resolved: an installed program is started through its link.
exe=$(realpath -s -m -- "$exe")
artifacts=${2:-$PWD/e2e-artifacts}

here=$(cd "$(dirname "$0")" && pwd)
# The system's own interpreter, with its D-Bus module, whatever python3 comes
# first on the PATH.
sys_python=/usr/bin/python3

# Re-run under a private X server and D-Bus session unless already on them.
if [ -z "${VEX_E2E_WORK:-}" ]; then
  missing=()
  for tool in xvfb-run Xvfb xauth xdotool xwininfo dbus-run-session setxkbmap import convert compare; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi2-core)
  "$sys_python" -c 'import dbus' 2>/dev/null || missing+=(python3-dbus)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "e2e: missing: ${missing[*]} (scripts/setup.sh installs them)" >&2
    exit 1
  fi
  if [ ! -x "$exe" ] || [ ! -e "$(dirname "$(realpath -m -- "$exe")")/libqvru100.so" ]; then
    echo "e2e: $exe with libqvru100.so beside it is needed; build first" >&2
    exit 1
  fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/vex-e2e.XXXXXX")
  # Settings, temporary files and the session's sockets stay in the work
  # folder: nothing of the user's is touched and parallel runs stay apart.
  mkdir -p "$work/home" "$work/runtime" "$work/tmp"
  chmod 700 "$work/runtime"
  rc=0
  # Nothing leaves the machine: the banner's download goes to a proxy on
  # loopback that refuses it (so its host is never looked up), and the print
  # support looks for a print service in the work folder, where there is none.
  # A random first display number keeps parallel runs on one machine apart;
  # no reset when the last client leaves, or the next program could meet a
  # server that is just starting over.
  env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS -u HTTP_PROXY -u HTTPS_PROXY -u NO_PROXY -u no_proxy \
    http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 CUPS_SERVER="$work/no-print-service" \
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" VEX_E2E_WORK="$work" \
    xvfb-run -a -n $((100 + RANDOM % 800)) -e "$work/xvfb.log" -s "-screen 0 1280x1024x24 -noreset" \
    dbus-run-session -- bash "$0" "$exe" "$artifacts" || rc=$?
  if [ $rc -ne 0 ] && [ -s "$work/xvfb.log" ]; then
    echo "--- X server log:" >&2
    cat "$work/xvfb.log" >&2
  fi
  rm -rf "$work"
  exit $rc
fi
work=$VEX_E2E_WORK

# The program must meet a real X server, not the offscreen platform the unit
# tests use.
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
export QT_QPA_PLATFORM=xcb

app_pid=
app_log=
step=start

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

log() { echo "e2e [$step]: $*"; }

fail() {
  echo "e2e FAILED at step '$step': $*" >&2
  mkdir -p "$artifacts"
  local shot="$artifacts/failure-$(date +%H%M%S)-$$.png"
  if command -v import >/dev/null 2>&1 && import -window root "$shot" 2>/dev/null; then
    echo "screenshot: $shot" >&2
  fi
  echo "--- visible windows:" >&2
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
    echo "  $w '$(xdotool getwindowname "$w" 2>/dev/null)' $(xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ')" >&2
  done
  echo "--- focused window: $(xdotool getwindowfocus 2>/dev/null || echo none)" >&2
  if [ -n "$app_pid" ]; then
    if kill -0 "$app_pid" 2>/dev/null; then
      echo "--- program (pid $app_pid) is still running" >&2
    else
      echo "--- program (pid $app_pid) is not running" >&2
    fi
  fi
  if [ -n "$app_log" ] && [ -f "$app_log" ]; then
    echo "--- program output:" >&2
    cat "$app_log" >&2
    cp "$app_log" "$artifacts/" 2>/dev/null || true
  fi
  exit 1
}

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

app_running() { [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; }

# The program's visible top-level window whose title matches REGEX; the widest
# one, so a list or tip window with the same title is never taken for it.
find_window() {
  local w best= bestw=-1 width
  for w in $(xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null || true); do
    width=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
    [ -n "$width" ] || continue
    if [ "$width" -gt "$bestw" ]; then best=$w; bestw=$width; fi
  done
  [ -n "$best" ] && echo "$best"
}

# await_window REGEX SECONDS: prints the window id once it is shown.
await_window() {
  local deadline=$((SECONDS + $2)) w
  while :; do
    app_running || fail "the program ended while waiting for a window '$1'"
    w=$(find_window "$1") && { echo "$w"; return 0; }
    [ $SECONDS -lt $deadline ] || fail "no window '$1' within $2 s"
    sleep 0.2
  done
}

window_gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1 || ! is_viewable "$1"; }
is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

await_gone() {
  wait_for "$2" window_gone "$1" || fail "window $1 ('$3') still shown after $2 s"
}

# Without a window manager nobody but the program moves the keyboard focus;
# give it the time to do so, and do it as a window manager would if it does
# not.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
ensure_focus() {
  wait_for 5 has_focus "$1" && return 0
  timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null || true
  wait_for 5 has_focus "$1" || fail "window $1 does not take the keyboard focus"
}

# The command bar: four categories of 75x32 buttons below 16-pixel headers,
# 2 pixels from the window's edge; these are the buttons' centres relative to
# the main window as the layout places them.
declare -A button_x=([Open]=39 [Close]=115 [Save]=190 [Exit]=266 [Print]=344
                     [Find]=423 [Next]=499 [Goto]=575 [Help]=654 [About]=730 [Web]=806)
button_y=35

click_button() {
  log "click $1"
  xdotool mousemove --window "$main_win" "${button_x[$1]}" "$button_y" click 1
}

start_program() {
  local program=$1
  shift
  app_log=$work/$(basename "$(dirname "$program")")-output.log
  log "starting $program"
  (cd "$work" && exec env "$@" "$program" >"$app_log" 2>&1) &
  app_pid=$!
  main_win=$(await_window '^Vexilator 2\.0$' 60)
  local width height
  eval "$(xdotool getwindowgeometry --shell "$main_win" | grep -E '^(WIDTH|HEIGHT)=' | tr 'A-Z' 'a-z')"
  log "main window $main_win is ${width}x${height}"
  [ "$width" -ge 820 ] || fail "main window only $width pixels wide; the command bar would not fit"
}

# Waits for the program to end by itself; it must end with exit code 0.
await_exit() {
  local deadline=$((SECONDS + $1)) w
  while app_running; do
    if w=$(find_window '^Confirm'); then
      fail "the program asks to save pending edits on exit (window $w)"
    fi
    [ $SECONDS -lt $deadline ] || fail "the program did not end within $1 s"
    sleep 0.2
  done
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=
  [ "$rc" -eq 0 ] || fail "the program ended with exit code $rc"
  log "program ended with exit code 0"
}

open_file() {
  click_button Open
  local dlg
  dlg=$(await_window '^Open File\(s\)' 30)
  ensure_focus "$dlg"
  # The file name box has the focus; a full path and Enter open the file.
  log "type $1 into the open dialog"
  xdotool type --delay 20 "$1"
  xdotool key Return
  await_gone "$dlg" 30 "Open File(s)"
}

# ---------------------------------------------------------------------------
if [ "${VEX_E2E_SMOKE:-}" = 1 ]; then
  step=installed
  small=$work/small.bin
  printf 'installed program test\n' >"$small"
  start_program "$exe"
  open_file "$small"
  # A missing driver shows its box as soon as the file is opened.
  if w=$(wait_for 3 find_window '^Error$'); then
    fail "an error box is shown after the open (window $w)"
  fi
  # Goto does nothing without a file: its dialog shows that the file is open.
  click_button Goto
  goto=$(await_window '^Goto Address$' 30)
  ensure_focus "$goto"
  xdotool key Escape
  await_gone "$goto" 30 "Goto Address"
  mkdir -p "$artifacts"
  import -window root "$artifacts/installed.png" 2>/dev/null && log "screenshot: $artifacts/installed.png"
  click_button Exit
  await_exit 60
  log "the installed program opened a file and ended"
  exit 0
fi

step=edit-above-4GiB
big=$work/big.bin
size=$((6 * 1024 * 1024 * 1024))
offset_hex=100000005
truncate -s "$size" "$big"

start_program "$exe"
open_file "$big"

# Goto does nothing without a file: its dialog shows that the file is open.
click_button Goto
goto=$(await_window '^Goto Address$' 30)
ensure_focus "$goto"
# The hex address box sits at (44, 26) in the dialog and is 149x21.
xdotool mousemove --window "$goto" 110 36 click 1
xdotool key ctrl+a
log "go to $offset_hex"
xdotool type --delay 20 "$offset_hex"
xdotool key Return
await_gone "$goto" 30 "Goto Address"

# The hex grid keeps the keyboard focus: two digits set the byte under the
# cursor.
ensure_focus "$main_win"
log "type A7"
xdotool type --delay 50 "A7"
click_button Save
click_button Exit
await_exit 60

step=check-file
"$sys_python" - "$big" "$((16#$offset_hex))" 0xA7 "$size" <<'EOF' || fail "file content is wrong"
import errno, os, sys

path, offset, expected, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3], 0), int(sys.argv[4])
st = os.stat(path)
if st.st_size != size:
    sys.exit(f"size is {st.st_size}, expected {size}")
fd = os.open(path, os.O_RDONLY)
got = os.pread(fd, 1, offset)[0]
print(f"byte at {offset:#x}: {got:#04x}")

# Every byte the file holds as data, found through its data extents; holes
# read as zero. A file system without extent reporting gets a window check.
nonzero = []
scanned = 0
pos = 0
extents = True
while pos < size:
    try:
        start = os.lseek(fd, pos, os.SEEK_DATA)
    except OSError as e:
        if e.errno == errno.ENXIO:
            break
        raise
    end = os.lseek(fd, start, os.SEEK_HOLE)
    scanned += end - start
    if scanned > 256 << 20:
        extents = False
        break
    at = start
    while at < end:
        chunk = os.pread(fd, min(1 << 20, end - at), at)
        for i, b in enumerate(chunk):
            if b:
                nonzero.append(at + i)
                if len(nonzero) > 16:
                    break
        at += len(chunk)
    pos = end
if not extents:
    nonzero = []
    for base in (0, max(0, offset - (1 << 20)), size - (1 << 20)):
        chunk = os.pread(fd, 2 << 20, base)
        nonzero += [base + i for i, b in enumerate(chunk) if b]
    nonzero = sorted(set(nonzero))
print(f"scanned {scanned} bytes of data extents" if extents else "checked windows only")
if got != expected:
    sys.exit(f"byte at {offset:#x} is {got:#04x}, expected {expected:#04x}; non-zero bytes at "
             + ", ".join(f"{o:#x}={os.pread(fd, 1, o)[0]:#04x}" for o in nonzero[:16]))
if nonzero != [offset]:
    sys.exit("other bytes changed: " + ", ".join(f"{o:#x}" for o in nonzero[:16] if o != offset))
EOF
log "byte 0xA7 at 0x$offset_hex, the rest of the file still zero"

# ---------------------------------------------------------------------------
step=missing-driver
lonely=$work/nodriver/vexilator
mkdir -p "$(dirname "$lonely")"
cp "$exe" "$lonely"
[ ! -e "$(dirname "$lonely")/libqvru100.so" ] || fail "the driver is beside the copy"
small=$work/small.bin
printf 'small test file\n' >"$small"

# The boxes' texts are read through the accessibility bus; the program looks
# for that bus when it starts.
"$sys_python" "$here/atspi_labels.py" start || fail "cannot start the accessibility bus"
start_program "$lonely" -u LD_LIBRARY_PATH QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
if w=$(find_window '^Error$'); then
  fail "an error box is shown before anything was opened (window $w)"
fi

box_text=
read_box() {
  app_running || fail "the program ended while its error box was read"
  box_text=$("$sys_python" "$here/atspi_labels.py" labels "$app_pid" Error 2>/dev/null) || return 1
  [ -n "$box_text" ] && [ "$(printf '%s\n' "$box_text" | wc -l)" -eq 1 ]
}

open_file "$small"
texts=()
cant_open="Can't open file"
while :; do
  [ ${#texts[@]} -lt 5 ] || fail "more error boxes than expected: ${texts[*]}"
  box=$(await_window '^Error$' 30)
  wait_for 30 read_box || fail "cannot read the text of error box $box ('$box_text')"
  log "error box $box says '$box_text'"
  texts+=("$box_text")
  ensure_focus "$box"
  xdotool key Return
  await_gone "$box" 30 "Error"
  [ "$box_text" != "$cant_open" ] || break
done

# Line breaks as the reader writes them: a backslash and n.
failed='Failed to load qvru100.dll\nReinstall software'
# The first attempt and its read-only retry each meet the missing driver.
[ ${#texts[@]} -eq 3 ] || fail "expected 3 error boxes, got ${#texts[@]}: ${texts[*]}"
[ "${texts[0]}" = "$failed" ] || fail "first box says '${texts[0]}'"
[ "${texts[1]}" = "$failed" ] || fail "second box says '${texts[1]}'"

# No tab is left: Goto does nothing without a file.
ensure_focus "$main_win"
click_button Goto
sleep 2
if w=$(find_window '^Goto Address$'); then
  fail "a file tab was left after the failed open (Goto shows window $w)"
fi
click_button Exit
await_exit 60

# ---------------------------------------------------------------------------
step=dead-keys
# US international: the apostrophe key is dead_acute, so dead_acute then e
# composes e acute, as on many desktops.
setxkbmap -layout us -variant intl || fail "cannot set a keyboard layout with dead keys"
typed=$work/typed.bin
printf 'A%.0s' $(seq 1 64) >"$typed"
start_program "$exe" -u LD_LIBRARY_PATH QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
open_file "$typed"

# find_on_screen ROLE REGEX: the program's shown objects of that role whose
# name matches, one a line: name, a tab, X Y WIDTH HEIGHT on the screen.
found=
find_on_screen() {
  app_running || fail "the program ended while looking for a $1 '$2'"
  found=$("$sys_python" "$here/atspi_labels.py" find "$app_pid" 'Vexilator 2.0' "$1" "$2" 2>/dev/null) || return 1
  [ -n "$found" ]
}
rect_of() { cut -f2 <<<"$1"; }
offset_of() { echo $((16#$(cut -f1 <<<"$1" | tr -d ' '))); }

# The text grid lies below its "TEXT" heading, which is centred over it: its
# first row starts a few pixels under the heading.
wait_for 30 find_on_screen label '^TEXT$' || fail "no TEXT heading on the screen"
read -r x y w h <<<"$(rect_of "$found")"
log "click the text grid's first row below the heading at $x,$y"
xdotool mousemove $((x + w / 2)) $((y + h + 10)) click 1
sleep 0.5
log "type dead_acute e, dead_acute e, and the chord Alt+z"
xdotool key --delay 100 dead_acute e dead_acute e alt+z

wait_for 30 find_on_screen "page tab" '^Edits$' || fail "no Edits sheet"
read -r x y w h <<<"$(rect_of "$found")"
log "show the Edits sheet"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
two_rows() { find_on_screen cell '[0-9A-F]{8} [0-9A-F]{8}' && [ "$(wc -l <<<"$found")" -eq 2 ]; }
wait_for 30 two_rows || fail "the Edits list does not show two addresses: '$found'"
first=$(sed -n 1p <<<"$found")
second=$(sed -n 2p <<<"$found")
log "Edits list: '$(cut -f1 <<<"$first")' at $(rect_of "$first"), '$(cut -f1 <<<"$second")' at $(rect_of "$second")"
[ "$(offset_of "$second")" -eq $(($(offset_of "$first") + 1)) ] || fail "the two edits are not neighbours: '$found'"
sleep 0.5

# On the screen the two address cells differ only in their text, and only at
# its end: a cut address ("00000000 000000…") would draw both alike.
shots=$work/shots
mkdir -p "$shots"
import -window root "$shots/edits.png" || fail "no screenshot"
crop() {
  local x y w h
  read -r x y w h <<<"$(rect_of "$1")"
  convert "$shots/edits.png" -crop "$((w - 2))x$((h - 2))+$((x + 1))+$((y + 1))" +repage "$2"
}
crop "$first" "$shots/first.png"
crop "$second" "$shots/second.png"
pixel() { convert "$1" -format '%[pixel:p{0,0}]' info:; }
keep_shot() { mkdir -p "$artifacts" && cp "$shots/edits.png" "$artifacts/edits-$(date +%H%M%S)-$$.png"; }
[ "$(pixel "$shots/first.png")" = "$(pixel "$shots/second.png")" ] ||
  { keep_shot; fail "the two address cells are drawn on different backgrounds"; }
differing=$(compare -metric AE "$shots/first.png" "$shots/second.png" null: 2>&1 || true)
log "the two address cells differ in $differing pixels"
[ "${differing%% *}" -gt 0 ] 2>/dev/null ||
  { keep_shot; fail "the Edits list draws two different addresses alike: they are cut"; }
# The address's ink ends inside its cell, short of the border.
read -r inkw inkx <<<"$(convert "$shots/first.png" -colorspace gray -threshold 50% -negate -trim -format '%w %X' info:)"
cellw=$(convert "$shots/first.png" -format '%w' info:)
log "the address's ink spans $inkw of $cellw pixels from ${inkx#+}"
[ $((${inkx#+} + inkw)) -lt "$cellw" ] || { keep_shot; fail "the address reaches the border of its cell"; }

click_button Save
click_button Exit
await_exit 60
"$sys_python" - "$typed" "$(offset_of "$first")" <<'EOF' || fail "the typed bytes are wrong"
import sys
path, offset = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
expected = bytearray(b"A" * 64)
expected[offset:offset + 2] = b"\xe9\xe9"
if data != bytes(expected):
    sys.exit(f"file holds {data!r}, expected e acute twice at {offset}")
print(f"bytes {offset} and {offset + 1} are 0xE9; Alt+z typed nothing")
EOF
log "dead keys composed e acute twice in the text grid"

step=done
log "all end-to-end checks passed"
