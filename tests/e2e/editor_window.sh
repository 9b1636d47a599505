#!/usr/bin/env bash
# The staged editor's main window on its own X server under openbox:
#   1. It starts maximised, its frame (title bar included) inside the screen.
#   2. Restored with a double click on its title bar (openbox's own way): the whole window,
#      title bar included, lies inside the screen's area, so it can still be moved and closed.
#   3. Maximised again and restored again: the same.
# Every phase must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4

e2e_begin e2e-window Xvfb openbox xdotool xwininfo xdpyinfo xprop import awk sed

start_x_session || fail "no X server with openbox after 3 attempts"
pass

phase="set-up"
stage_editor --splash
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
[ -n "$screen_w" ] || fail "the screen's size is unknown"
pass

# The window manager's frame around the main window: "x y w h" in screen pixels, from the
# window's own area and the frame's extents the window manager gives it.
frame_of() { # window
  local info x y w h l r t b
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  w=$(awk '/Width:/ { print $2 }' <<<"$info")
  h=$(awk '/Height:/ { print $2 }' <<<"$info")
  IFS=', ' read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p')
  [ -n "$x" ] && [ -n "$y" ] && [ -n "$w" ] && [ -n "$h" ] && [ -n "$b" ] || return 1
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
frame=
inside_screen() { # window: its frame lies wholly on the screen
  frame=$(frame_of "$1") || return 1
  local x y w h
  read -r x y w h <<<"$frame"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_w" ] && [ $((y + h)) -le "$screen_h" ]
}
maximised() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q "_NET_WM_STATE_MAXIMIZED_VERT"; }
restored() { ! maximised "$1"; }
# A double click in the middle of the title bar (the frame's top, above the window's own area).
double_click_title() { # window
  local x y w h
  read -r x y w h <<<"$(frame_of "$1")"
  xdotool mousemove $((x + w / 2)) $((y + 6)) click --repeat 2 --delay 80 1
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) # away from the title bar
}

# ---- 1. Maximised at start.
phase="maximised at start"
start_app "$prog" editor Glimmora
window_up "Glimmora v1.6"
main=$win
wait_until 20 maximised "$main" || fail "the main window did not start maximised"
wait_until 10 inside_screen "$main" || fail "the maximised window lies off the screen (frame $frame)"
shot maximised || fail "no screenshot"
pass

for round in 1 2; do
  # ---- 2./3. Restored: the frame with its title bar inside the screen.
  phase="restored ($round)"
  double_click_title "$main"
  wait_until 20 restored "$main" || fail "the double click on the title bar did not restore the window"
  wait_until 10 inside_screen "$main" || fail "the restored window lies off the screen (frame $frame on ${screen_w}x$screen_h)"
  shot "restored-$round" || fail "no screenshot"
  app_ended && fail "the editor ended"
  pass
  phase="maximised again ($round)"
  double_click_title "$main"
  wait_until 20 maximised "$main" || fail "the double click on the title bar did not maximise the window"
  wait_until 10 inside_screen "$main" || fail "the maximised window lies off the screen (frame $frame)"
  pass
done

phase="exit"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
xdotool key --clearmodifiers ctrl+q
wait_for_end 30 || fail "the program still runs after Exit"
[ "$status" = 0 ] || fail "the program ended with status $status"
pass

echo "end-to-end passed; screenshots in $artifacts"
