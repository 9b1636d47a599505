#!/usr/bin/env bash
# Questions and help above the windows they belong to, in the staged editor on its own X server
# (Xvfb) under openbox (real stacking and focus), driven with xdotool:
#   1. the editor started with a photo;
#   2. a second start hands the same photo and another one: while the stay-on-top progress
#      window is up, "Photo already opened..." is asked above it and holds the keyboard;
#      Escape answers it and the other photo opens;
#   3. Help in the black-and-white dialog (a modal dialog): the help window stands above the
#      dialog, centred on the main window, takes the keyboard, and Escape closes it while the
#      dialog stays open.
# Every phase must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4

e2e_begin e2e-questions Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert
# A window's place in the window manager's stacking order (0 at the bottom).
stack_index() { # id
  local w i=0
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //; s/,//g'); do
    if [ "$((w))" = "$1" ]; then
      echo "$i"
      return 0
    fi
    i=$((i + 1))
  done
  return 1
}
above() { # a b: window a is stacked above window b
  local ia ib
  ia=$(stack_index "$1") && ib=$(stack_index "$2") && [ "$ia" -gt "$ib" ]
}
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# The window's place on the screen (xwininfo: xdotool's position counts the frame twice).
geometry_of() { # id: sets X Y WIDTH HEIGHT
  local info
  info=$(xwininfo -id "$1") || return 1
  X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  WIDTH=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
  HEIGHT=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
}
centre_of() { # id: "x y" of the window's middle
  local X Y WIDTH HEIGHT
  geometry_of "$1" || return 1
  echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}

start_x_session || fail "no X server with openbox after 3 attempts"

stage_editor
first="$work/photos/First.jpg" second="$work/photos/Second.jpg"
stage_photo "$first" '#4080c0'
stage_photo "$second" '#c08040' 640x480
pass

# ---- 1. the editor with the first photo
phase="open"
start_app "$prog" editor Glimmora "$first"
wait_until 40 has_window "Glimmora v1.6" || fail "the main window did not appear"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
main=$focused
pass

# ---- 2. "Photo already opened" while the progress window is up
phase="question above the progress window"
(cd "$prog" && exec ./Glimmora "$first" "$second") >"$work/second.log" 2>&1 &
other_pid=$!
wait_until 30 has_window "Progress" || fail "no progress window"
progress=$(visible_window "Progress")
wait_until 30 has_window "Glimmora" || fail "no question while the photos open"
question=$(visible_window "Glimmora")
shot progress-question || fail "no screenshot"
has_window "Progress" || fail "the progress window went before the question was answered"
wait_until 10 above "$question" "$progress" ||
  fail "the question lies below the progress window ($(xprop -root _NET_CLIENT_LIST_STACKING))"
wait_until 10 active_is "$question" || fail "the question does not hold the keyboard"
key Escape
wait_until 20 no_window "Glimmora" || fail "Escape did not answer the question"
wait_until 30 no_window "Progress" || fail "the progress window stays after the question"
wait_until 20 sh -c "! kill -0 $other_pid 2>/dev/null" || fail "the second start did not end"
other_pid=
app_ended && fail "the editor ended"
pass

# ---- 3. Help from the black-and-white dialog
phase="help from a modal dialog"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
open_menu alt+e || fail "the Edit menu did not open"
# From no active item Up takes the last item (Photo size...); two more reach Black and white...
key Up Up Up
sleep 0.3
key Return
wait_until 20 has_window "Black and white options" || fail "the black-and-white dialog did not appear"
focus_titled 20 "Black and white options" || fail "the dialog does not get the keyboard"
dialog=$focused
geometry_of "$dialog" || fail "no geometry of the dialog"
# Help is the bottom row's first button, at the dialog's left edge.
xdotool mousemove --sync $((X + 45)) $((Y + HEIGHT - 25)) click 1
wait_until 20 has_window "Glimmora Help" || fail "Help opened no help window (dialog at $X,$Y ${WIDTH}x$HEIGHT, pointer $(xdotool getmouselocation))"
help=$(visible_window "Glimmora Help")
shot help-over-dialog || fail "no screenshot"
wait_until 10 above "$help" "$dialog" || fail "the help window lies below the dialog"
above "$help" "$main" || fail "the help window lies below the main window"
read -r hx hy < <(centre_of "$help")
read -r mx my < <(centre_of "$main")
[ $((hx - mx)) -le 40 ] && [ $((mx - hx)) -le 40 ] && [ $((hy - my)) -le 40 ] && [ $((my - hy)) -le 40 ] ||
  fail "the help window is not centred on the main window ($hx,$hy vs $mx,$my)"
focus_window "$help" || fail "the help window cannot take the keyboard while the dialog is open"
sleep 0.5
active_is "$help" || fail "the help window lost the keyboard to the dialog"
key Escape
wait_until 20 no_window "Glimmora Help" || fail "Escape did not close the help window"
has_window "Black and white options" || fail "the dialog closed with the help window"
focus_window "$dialog" || fail "the dialog does not get the keyboard back"
key Escape
wait_until 20 no_window "Black and white options" || fail "Escape did not close the dialog"
app_ended && fail "the editor ended"
pass
