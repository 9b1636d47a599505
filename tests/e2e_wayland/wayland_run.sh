#!/usr/bin/env bash
# The editor and the player natively on Wayland (QT_QPA_PLATFORM=wayland, no X server at all)
# under weston's headless back end, looked at with weston-screenshooter.
#   1. The editor started with a photo: it runs, and the photo's two colours show on screen.
#   2. The player started on a slideshow: it runs and shows the first slide.
#   3. The player's floating-bar test (tests/player), run on this compositor: playing full
#      screen, the bar shows over the show, inside the full-screen window.
# What it cannot check: the headless compositor has no input device, and weston has no tool
# to type or click into a client, so adding a balloon and saving with Ctrl+S, and pressing Play,
# are not driven here by input (the X runs in tests/e2e do that); nothing is passed off as
# checked that was not.
# Every phase must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
if [ $# -ne 6 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI REELVANE TEST_PLAYER SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 reelvane=$3 test_player=$4 source=$5 artifacts=$6
e2e_begin e2e-wayland weston weston-screenshooter convert identify
weston_pid=
e2e_cleanup_extra() { [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null; }
# Screenshots of the whole output, through the compositor (the latest one in $work/screen.png).
shot() { # name
  local dir="$work/shots" file
  mkdir -p "$dir"
  rm -f "$dir"/*.png
  (cd "$dir" && timeout 10 weston-screenshooter >>"$work/screenshooter.log" 2>&1) || return 1
  file=$(ls "$dir"/*.png 2>/dev/null | head -n 1)
  [ -n "$file" ] || return 1
  cp "$file" "$work/screen.png"
  cp "$file" "$artifacts/$e2e_prefix-$1.png"
}

# ---- the compositor
unset DISPLAY
export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=glim-e2e-$$
weston --backend=headless-backend.so --use-pixman --debug --socket="$WAYLAND_DISPLAY" --width=1280 --height=1024 \
  --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
wait_until 15 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not open its socket"
wait_until 15 shot empty || fail "no screenshot of the empty output"
pass

stage_editor
mkdir -p "$work/photos"
cp "$reelvane" "$prog/Reelvane" || fail "cannot stage $reelvane"
photo="$work/photos/Sunny day.jpg"
# Top half blue, bottom half orange.
convert -size 1600x1200 xc:'#2060e0' \( -size 1600x600 xc:'#f08020' \) -geometry +0+600 -composite "$photo" ||
  fail "cannot make the test photo"

# ---- 1. The editor with the photo.
phase="editor"
start_app "$prog" editor Glimmora "$photo"
editor_pid=$app_pid
shows_photo() {
  shot editor || return 1
  local blue orange
  blue=$(count_colour "$work/screen.png" 32 96 224) orange=$(count_colour "$work/screen.png" 240 128 32)
  seen="blue $blue, orange $orange"
  [ "${blue:-0}" -gt 20000 ] && [ "${orange:-0}" -gt 20000 ]
}
seen=
wait_until 60 shows_photo || fail "the editor's photo does not show ($seen)"
app_ended && fail "the editor ended"
grep -qi "could not load the qt platform plugin\|failed to create wl_display" "$work/editor.log" &&
  fail "the editor did not start on Wayland"
kill "$editor_pid" 2>/dev/null
wait_for_end 20 || fail "the editor did not end when asked"
pass

# ---- 2. The player started on a slideshow: it opens it and shows the first slide.
phase="player"
"$cli" shw create "$work/Show.SHW" "$photo" "$photo" >>"$work/cli.log" 2>&1 || fail "glimmora-cli shw create failed"
start_app "$prog" player Reelvane "$work/Show.SHW"
shows_slide() {
  shot player || return 1
  local blue orange
  blue=$(count_colour "$work/screen.png" 32 96 224) orange=$(count_colour "$work/screen.png" 240 128 32)
  seen="blue $blue, orange $orange"
  [ "${blue:-0}" -gt 100000 ] && [ "${orange:-0}" -gt 100000 ]
}
wait_until 60 shows_slide || fail "the player does not show the slide ($seen)"
app_ended && fail "the player ended"
grep -qi "could not load the qt platform plugin\|failed to create wl_display" "$work/player.log" &&
  fail "the player did not start on Wayland"
kill "$app_pid" 2>/dev/null
wait_for_end 20 || fail "the player did not end when asked"
pass

# ---- 3. Playing full screen: the player's own test of the floating bar, run on this
# compositor (it presses Play through the player's command, which no input device can here).
phase="floating bar"
# The test program points XDG_RUNTIME_DIR at its own sandbox: the socket is named by its path.
WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$test_player" --gtest_filter='PlayerFloatingBar.*' \
  >"$work/floating-bar.log" 2>&1 ||
  fail "the floating bar test failed on Wayland"
grep -q "^platform=wayland" "$work/floating-bar.log" || fail "the floating bar test did not run on Wayland"
grep -q "\[  PASSED  \] 1 test" "$work/floating-bar.log" || fail "the floating bar test did not run"
pass
echo "end-to-end passed; screenshots in $artifacts"
