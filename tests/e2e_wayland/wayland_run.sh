#!/usr/bin/env bash
# The editor and the player natively on Wayland (QT_QPA_PLATFORM=wayland, no X display), first
# under weston's headless back end, looked at with weston-screenshooter (no X server at all):
#   1. The editor started with a photo: it runs, and the photo's two colours show on screen.
#   2. The player started on a slideshow: it runs and shows the first slide.
#   3. The player's floating-bar test (tests/player), run on this compositor: playing full
#      screen, the bar shows over the show, inside the full-screen window.
# The headless compositor has no input device, so the rest runs under weston's X11 back end,
# whose output is a window on an X server of the run's own (Xvfb): keys and clicks sent to that
# window with xdotool reach weston as a real keyboard and pointer, and weston hands them to the
# Wayland client it has focused. The programs still run as Wayland clients only (no DISPLAY);
# which windows they have and which one holds the keyboard is read from weston's protocol log.
#   4. The editor driven as a user: Insert > Talkballoon, a text typed, Ctrl+S (the balloon and
#      the text inside it are in the saved photo), the text changed, Ctrl+Q, the question
#      whether to save the changes answered Yes with Enter: the program ends and the photo
#      holds the new text inside the balloon.
#   5. The player driven by the keyboard: File > Play goes full screen on the slide with the
#      floating bar over it; Escape brings the window back (the player still runs, weston saw no
#      protocol error), and File > Exit ends it with status 0.
# Every phase must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
if [ $# -ne 6 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI REELVANE TEST_PLAYER SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 reelvane=$3 test_player=$4 source=$5 artifacts=$6
e2e_begin e2e-wayland weston weston-screenshooter weston-info Xvfb openbox xdotool xdpyinfo xprop import \
  convert compare identify awk
weston_pid=
e2e_cleanup_extra() { [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null; }
windows_awk="$(dirname "${BASH_SOURCE[0]}")/weston_windows.awk"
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

# ---- 4. The editor driven by keyboard through weston's X11 back end.
phase="weston on X11"
kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
weston_pid=
start_x_session || fail "no X server with openbox after 3 attempts"
# No panel (the output is the programs' alone) and no on-screen keyboard over them.
printf '[core]\nidle-time=0\n[shell]\npanel-position=none\n[input-method]\npath=\n' >"$work/weston.ini"
WAYLAND_DISPLAY=glim-e2e-x11-$$
weston --backend=x11-backend.so --use-pixman --config="$work/weston.ini" --socket="$WAYLAND_DISPLAY" \
  --width=1024 --height=768 --logger-scopes=log,proto >"$work/weston-x11.log" 2>&1 &
weston_pid=$!
wait_until 15 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston on X11 did not open its socket"
output_window() { xdotool search --onlyvisible --classname weston 2>/dev/null | head -n 1; }
wait_until 15 test -n "$(output_window)" || fail "weston shows no output window on the X server"
output=$(output_window)
timeout 10 weston-info >"$work/weston-info.log" 2>&1 || fail "weston-info cannot reach weston on X11"
grep -q "capabilities: pointer keyboard" "$work/weston-info.log" || fail "weston on X11 has no keyboard and pointer"
# The programs see no X server: only Wayland.
x_display=$DISPLAY
unset DISPLAY
shot() { # name: weston's output, as the X server shows it
  import -display "$x_display" -window "$output" "$work/screen.png" 2>>"$work/import.log" &&
    cp "$work/screen.png" "$artifacts/$e2e_prefix-$1.png"
}
# Windows as weston knows them from its protocol log.
wayland_windows() { awk -f "$windows_awk" "$work/weston-x11.log"; }
has_toplevel() { wayland_windows | grep -qxF "window $1"; }
no_toplevel() { ! has_toplevel "$1"; }
holds_keyboard() { wayland_windows | grep -qxF "focus $1"; }
# Keys to weston's output window, given the X keyboard first.
wkey() {
  DISPLAY=$x_display focus_window "$output" || fail "weston's output window does not get the X keyboard"
  DISPLAY=$x_display xdotool key --clearmodifiers "$@"
}
wtype() {
  DISPLAY=$x_display focus_window "$output" || fail "weston's output window does not get the X keyboard"
  DISPLAY=$x_display xdotool type --delay 40 "$1"
}
# Menus are popups: opened, and open.
popups() { grep -c '\.get_popup(new id' "$work/weston-x11.log"; }
popups_closed() { grep -c 'xdg_popup@[0-9]*\.destroy()' "$work/weston-x11.log"; }
more_popups_than() { [ "$(popups)" -gt "$1" ]; }
popup_open() { [ "$(popups)" -gt "$(popups_closed)" ]; }
# Opens a menu by its Alt+letter and waits for it. The letter is let go only once the menu
# shows: weston's X11 back end holds a key's release until the next key event (to tell
# auto-repeat), so Alt goes up first, and a release arriving before the menu is mapped can
# close it again.
wmenu() { # letter
  local before
  before=$(popups)
  DISPLAY=$x_display focus_window "$output" || fail "weston's output window does not get the X keyboard"
  DISPLAY=$x_display xdotool keydown --clearmodifiers alt keydown "$1"
  wait_until 10 more_popups_than "$before"
  local opened=$?
  DISPLAY=$x_display xdotool keyup "$1" keyup alt
  [ "$opened" = 0 ] && wait_until 5 popup_open
}
shot output || fail "no picture of weston's output window"
pass

phase="editor driven"
photo="$work/photos/Balloon.jpg"
stage_photo "$photo" '#4080c0'
cp "$photo" "$work/original.jpg"
start_app "$prog" editor-driven Glimmora "$photo"
wait_until 40 holds_keyboard "Glimmora v1.6" || fail "the editor's main window does not show with the keyboard"
tr '\0' '\n' <"/proc/$app_pid/environ" >"$work/editor-environment.log" 2>/dev/null ||
  fail "cannot read the editor's environment"
grep -q "^DISPLAY=" "$work/editor-environment.log" && fail "the editor was started with an X display"
grep -qx "QT_QPA_PLATFORM=wayland" "$work/editor-environment.log" || fail "the editor was not started on Wayland"
grep -qx "WAYLAND_DISPLAY=$WAYLAND_DISPLAY" "$work/editor-environment.log" ||
  fail "the editor was not started on weston on X11"
blue_shown() {
  shot editor-photo || return 1
  local blue
  blue=$(count_colour "$work/screen.png" 64 128 192)
  seen="blue $blue"
  [ "${blue:-0}" -gt 100000 ]
}
seen=
wait_until 30 blue_shown || fail "the editor's photo does not show on weston's output ($seen)"
pass

phase="balloon typed and saved"
wmenu i || fail "the Insert menu did not open"
wkey Return # Talkballoon, the menu's first command
wait_until 20 holds_keyboard "Object properties" || fail "no Object properties window with the keyboard for the new balloon"
wtype "HELLO WORLD"
wkey ctrl+s
wait_until 30 differs_from "$work/original.jpg" "$photo" || fail "Ctrl+S saved no balloon"
shot editor-balloon
cp "$photo" "$work/with-text.jpg"
cp "$photo" "$artifacts/$e2e_prefix-with-text.jpg"
holds_keyboard "Object properties" || fail "the Object properties window lost the keyboard"
wkey ctrl+a BackSpace ctrl+s
wait_until 30 differs_from "$work/with-text.jpg" "$photo" || fail "the photo saved without the text does not differ"
cp "$photo" "$work/without-text.jpg"
read -r bw bh bx by <<<"$(dark_box "$work/without-text.jpg")"
[ -n "$bh" ] && [ "$bw" -gt 40 ] && [ "$bh" -gt 30 ] || fail "no balloon in the saved photo ($bw $bh $bx $by)"
text_in_balloon() { # photo with a text: its text's dark pixels lie inside the balloon
  dark_changes "$1" "$work/without-text.jpg" "$work/text.png" || fail "cannot measure the text"
  local dark tw th tx ty
  dark=$(count_white "$work/text.png")
  [ -n "$dark" ] && [ "$dark" -ge 40 ] || fail "the typed text left only ${dark:-no} dark pixels in the photo"
  read -r tw th tx ty <<<"$(mask_box "$work/text.png")"
  [ -n "$th" ] && [ "$tx" -ge "$bx" ] && [ "$ty" -ge "$by" ] && [ $((tx + tw)) -le $((bx + bw)) ] &&
    [ $((ty + th)) -le $((by + bh)) ] ||
    fail "the text ($tw x $th at $tx,$ty) is not inside the balloon ($bw x $bh at $bx,$by)"
  echo "text: $dark dark pixels in $tw x $th at $tx,$ty; balloon: $bw x $bh at $bx,$by"
}
text_in_balloon "$work/with-text.jpg"
pass

phase="question on exit"
wtype "BYE"
wkey ctrl+q
wait_until 20 holds_keyboard "Information" || fail "Exit with a changed photo asked nothing"
shot editor-question
wkey Return # Yes: save the changes
wait_for_end 30 || fail "the editor still runs after the question was answered"
[ "$status" = 0 ] || fail "the editor ended with status $status"
differs_from "$work/without-text.jpg" "$photo" || fail "Yes did not save the new text"
cp "$photo" "$artifacts/$e2e_prefix-saved-on-exit.jpg"
text_in_balloon "$photo"
pass

# ---- 5. The player driven by the keyboard.
phase="player driven"
start_app "$prog" player-driven Reelvane "$work/Show.SHW"
wait_until 40 holds_keyboard "Reelvane" || fail "the player's window does not show with the keyboard ($(wayland_windows | tr '\n' ';'))"
slide_in_window() {
  shot player-window || return 1
  local blue orange
  blue=$(count_colour "$work/screen.png" 32 96 224) orange=$(count_colour "$work/screen.png" 240 128 32)
  seen="blue $blue, orange $orange"
  [ "${blue:-0}" -gt 50000 ] && [ "${orange:-0}" -gt 50000 ]
}
seen=
wait_until 30 slide_in_window || fail "the player does not show the first slide ($seen)"
wmenu f || fail "the File menu did not open"
wkey Down Return
full_screen_slide() {
  shot player-full-screen || return 1
  local blue orange
  blue=$(count_colour "$work/screen.png" 32 96 224) orange=$(count_colour "$work/screen.png" 240 128 32)
  seen="blue $blue, orange $orange"
  [ $((${blue:-0} + ${orange:-0})) -gt $((1024 * 768 * 9 / 10)) ]
}
seen=
wait_until 30 full_screen_slide || fail "File > Play did not show the slide full screen ($seen)"
grep -q "set_fullscreen(" "$work/weston-x11.log" || fail "the player did not ask weston for the full screen"
# The floating bar shows over the bottom's middle of the show as it starts.
bar_shown() {
  shot player-bar || return 1
  local orange
  orange=$(convert "$work/screen.png" -crop 300x70+362+690 +repage png:- 2>/dev/null | count_colour png:- 240 128 32)
  seen="orange $orange of 21000 in the bottom's middle"
  [ -n "$orange" ] && [ "$orange" -lt 15000 ]
}
wait_until 10 bar_shown || fail "no floating bar over the full-screen show ($seen)"
pass

# ---- Escape leaves the full screen: the player lives on in its window, and ends by its menu.
phase="player leaves full screen"
maximize_requests() { grep -c '\.set_maximized()' "$work/weston-x11.log"; }
more_maximize_requests_than() { [ "$(maximize_requests)" -gt "$1" ]; }
maximized_before=$(maximize_requests)
wkey Escape
wait_until 10 grep -q "unset_fullscreen(" "$work/weston-x11.log" || fail "Escape did not ask weston to leave the full screen"
window_again() {
  app_ended && return 1
  shot player-after-escape || return 1
  local blue orange
  blue=$(count_colour "$work/screen.png" 32 96 224) orange=$(count_colour "$work/screen.png" 240 128 32)
  seen="blue $blue, orange $orange"
  # The window's bars and bevel show again round a slide that no longer fills the output.
  [ $((${blue:-0} + ${orange:-0})) -lt $((1024 * 768 * 9 / 10)) ] && [ "${blue:-0}" -gt 50000 ] &&
    [ "${orange:-0}" -gt 50000 ] && holds_keyboard "Reelvane"
}
seen=
if ! wait_until 30 window_again; then
  app_ended && fail "the player ended on Escape: $(tail -n 2 "$work/player-driven.log" | tr '\n' ' ')"
  fail "the player's window is not back after Escape ($seen; $(wayland_windows | tr '\n' ';'))"
fi
# Back in its window, the player is maximized again, as under X11.
wait_until 10 more_maximize_requests_than "$maximized_before" ||
  fail "the player's window was not maximized again after Escape"
grep -q "error [0-9]*:\|Protocol error" "$work/weston-x11.log" "$work/player-driven.log" &&
  fail "a Wayland protocol error on leaving the full screen: $(grep -h "error [0-9]*:\|Protocol error" "$work/weston-x11.log" "$work/player-driven.log" | head -n 3)"
pass

phase="player exits by its menu"
wmenu f || fail "the File menu did not open after the show"
wkey Up Return # Exit, the menu's last command
wait_for_end 30 || fail "File > Exit did not end the player"
[ "$status" = 0 ] || fail "the player ended with status $status"
grep -q "error [0-9]*:\|Protocol error" "$work/weston-x11.log" "$work/player-driven.log" &&
  fail "a Wayland protocol error while the player ended"
pass
echo "end-to-end passed; screenshots in $artifacts"
