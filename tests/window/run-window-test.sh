#!/usr/bin/env bash
# The game in a real window, driven as a player drives it: a virtual X display (Xvfb) and synthetic
# mouse and keys (xdotool). The test drags the mouse to steer, opens and closes the debug options
# with F1 and Escape, goes back to the main menu with Escape and returns with Play, opens the
# settings from the HUD's gear and turns sound and vibration off, then quits with two presses of
# Escape in the main menu. It checks the effects in the data folder: the log's lines and the values
# stored in the settings database. The game's screenshots of the run stay in the output folder
# ($NOMFARE_WINDOW_TEST_OUT, default: a temporary folder, printed at the end).
#
# Usage: tests/window/run-window-test.sh [preset]   (default: debug; build the preset first)
# It installs what it needs besides the build's packages (Xvfb, xdotool, sqlite3) with
# scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=${1:-debug}
game=build/$preset/app/nomfare/nomfare
[ -x "$game" ] || { echo "build first: cmake --build --preset $preset --target nomfare" >&2; exit 1; }
scripts/setup.sh xvfb xdotool sqlite3

work=$(mktemp -d)
out=${NOMFARE_WINDOW_TEST_OUT:-$work/out}
mkdir -p "$out"
data=$work/data
log=$data/nomfare.log
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -f "$log" ] && cp "$log" "$out/"
  rm -rf "$data"
  true
}
trap cleanup EXIT

fail() {
  echo "window test: FAILED: $*" >&2
  [ -f "$log" ] && tail -n 40 "$log" >&2
  echo "window test output: $out" >&2
  exit 1
}

# Polls `condition` (a command) every 0.2 s until it holds, for at most `seconds`.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$(($(date +%s) + seconds))
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no $what within $seconds s"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for $what"
    sleep 0.2
  done
}
# The log has gained a line containing `text` since line `after`.
logged_after() { [ -f "$log" ] && tail -n "+$(($1 + 1))" "$log" | grep -qF -- "$2"; }
log_lines() { [ -f "$log" ] && wc -l <"$log" || echo 0; }
# Waits for `text` in the log after the current end of it, once `action...` has run.
expect_after() {
  local seconds=$1 text=$2
  shift 2
  local mark
  mark=$(log_lines)
  "$@"
  wait_for "$seconds" "log line \"$text\"" logged_after "$mark" "$text"
}

width=540
height=960
# A display of its own, the window's size: Xvfb picks a free number and writes it to the
# descriptor. With no window manager a full-screen window keeps its size, so a display of the
# window's size keeps the game's idea of its window true when it asks for full screen.
Xvfb -displayfd 3 -screen 0 ${width}x${height}x24 -nolisten tcp 3>"$work/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
deadline=$(($(date +%s) + 30))
until display=$(tr -d '[:space:]' <"$work/display") && [ -n "$display" ]; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "Xvfb did not start (see $out/xvfb.log)"
  sleep 0.1
done
export DISPLAY=:$display

"$game" --data-dir "$data" --width "$width" --height "$height" --screenshot "$out/shots" \
  --screenshot-every 30 >"$out/console.log" 2>&1 &
game_pid=$!

window=
find_window() { window=$(xdotool search --name '^Nomfare$' 2>/dev/null | head -n 1) && [ -n "$window" ]; }
wait_for 120 "game window" find_window
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_for 180 "first level" logged_after 0 "nomfare: level 1 started"

# Window pixels of a point of the UI's 1080 x 1920 reference layout (the window has its shape).
at() { echo "$(($1 * width / 1080)) $(($2 * height / 1920))"; }
# Moves the mouse over the point, lets the game see it arrive, and clicks, as a hand does.
click() {
  # shellcheck disable=SC2046
  xdotool mousemove --window "$window" $(at "$1" "$2")
  sleep 0.3
  xdotool click 1
}

# Steer: press below the head and drag towards the food, as a player looks for it: upper left
# first, where the first food lies, then other ways until the head comes to food and opens its
# mouth. The first drag also ends the steering lesson.
# shellcheck disable=SC2046
xdotool mousemove --window "$window" $(at 540 1400) mousedown 1
mark=$(log_lines)
found=
for offset in "-220 -160" "0 -270" "270 -100" "0 270" "-270 0"; do
  read -r dx dy <<<"$offset"
  for step in 1 2 3 4 5 6 7 8 9 10; do
    # shellcheck disable=SC2046
    xdotool mousemove --window "$window" $(at $((540 + dx * step / 10)) $((1400 + dy * step / 10)))
    sleep 0.05
  done
  deadline=$(($(date +%s) + 20))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    logged_after "$mark" "OpenSize" && found=1 && break 2
    sleep 0.2
  done
done
xdotool mouseup 1
[ -n "$found" ] || fail "steering never brought the head to food"
wait_for 30 "end of the steering lesson" logged_after 0 "nomfare: TutorialPlayed on"

# F1 shows the debug options; Escape goes back within them and closes them, and reaches no screen:
# the next Escape is the first back press the navigation hears.
# shellcheck disable=SC2046
xdotool mousemove --window "$window" $(at 540 1700)
expect_after 30 "nomfare: debug options shown" xdotool key F1
mark=$(log_lines)
expect_after 30 "nomfare: debug options hidden" xdotool key Escape

# Escape is the back button: the level gives way to the main menu, Play brings it back.
expect_after 30 "nomfare: panel MainMenuPanel shown" xdotool key Escape
presses=$(tail -n "+$((mark + 1))" "$log" | grep -cF "nomfare: back button" || true)
[ "$presses" -eq 1 ] || fail "$presses back presses reached the navigation for the two Escapes, not 1"
expect_after 30 "nomfare: panel InGamePanel shown" click 540 880

# The HUD's gear opens the settings; the switches turn sound and vibration off.
expect_after 30 "nomfare: popup SettingsPopup opened" click 100 92
expect_after 30 "nomfare: SoundEnabled off" click 710 930
expect_after 30 "nomfare: Vibration off" click 710 1070

# Back closes the popup and opens the main menu; two presses there within a second quit.
expect_after 30 "nomfare: panel MainMenuPanel shown" xdotool key Escape
sleep 1
xdotool key --delay 250 Escape Escape
deadline=$(($(date +%s) + 60))
while kill -0 "$game_pid" 2>/dev/null; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "the game did not quit on two back presses in the main menu"
  sleep 0.2
done
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game exited with status $status"

stored() { sqlite3 "$data/settings.db" "SELECT value FROM settings WHERE key = '$1'"; }
[ "$(stored SoundEnabled)" = 0 ] || fail "sound is stored as '$(stored SoundEnabled)', not off"
[ "$(stored Vibration)" = 0 ] || fail "vibration is stored as '$(stored Vibration)', not off"
[ "$(stored TutorialPlayed)" = 1 ] || fail "the drag tutorial is not stored as played"
ls "$out/shots"/*.png >/dev/null 2>&1 || fail "no screenshots"
echo "window test: passed ($(ls "$out/shots" | wc -l) screenshots)"
echo "window test output: $out"
