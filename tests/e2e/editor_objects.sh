#!/usr/bin/env bash
# Objects in the staged editor, on its own X server (Xvfb) under openbox, driven with xdotool:
#   1. the editor started with a photo (800 x 600, one colour) shows it;
#   2. Insert > Talkballoon, and the text typed at once, without giving any window the keyboard:
#      the "Object properties" window holds it;
#   3. Ctrl+S: the typed text is in the saved photo (the photo saved again without the text
#      differs by dark pixels inside the balloon);
#   then the properties window is under the editor's Swap and rotate dialog, never "above all";
#   4. a right click on the balloon opens exactly one menu, the object's: its first item asks
#      the delete question ("Attention"; the photo window's menu starts with Close), Yes deletes
#      the balloon, the photo page stays, and the photo saved then has no balloon.
# Screenshots go to the artifacts. Every phase must pass; a missing tool is a failure, never a
# skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4

e2e_begin e2e-objects Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert compare identify

start_x_session || fail "no X server with openbox after 3 attempts"

stage_editor
photo="$work/photos/Objects.jpg"
stage_photo "$photo" '#4080c0'
cp "$photo" "$work/original.jpg"
pass

size_of() { identify -format "%w %h\n" "$1" 2>/dev/null; }
# The box "w h x y" of a picture's dark pixels, and of its pixels of about the photo's blue.
dark_box() {
  convert "$1" -colorspace gray -threshold 35% -negate -bordercolor black -border 1 -trim \
    -format "%w %h %[fx:page.x-1] %[fx:page.y-1]" info: 2>/dev/null
}
blue_box() {
  convert "$1" -fuzz 8% -fill white -opaque "rgb(64,128,192)" -fill black +opaque white \
    -bordercolor black -border 1 -trim -format "%w %h %[fx:page.x-1] %[fx:page.y-1]" info: 2>/dev/null
}
dark_changes() { # a b out: pixels that differ clearly between A and B and are dark in A
  convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 25% \
    \( "$1" -colorspace gray -threshold 35% -negate \) -compose multiply -composite "$3" 2>/dev/null
}
count_white() { convert "$1" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null; }
mask_box() {
  convert "$1" -bordercolor black -border 1 -trim -format "%w %h %[fx:page.x-1] %[fx:page.y-1]" info: 2>/dev/null
}
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# ---- 1. the editor with the photo
phase="open"
start_app "$prog" editor Glimmora "$photo"
wait_until 40 has_window "Glimmora v1.6" || fail "the main window did not appear"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
main=$focused
photo_on_screen() {
  window_shot "$main" window || return 1
  read -r pw ph px py <<<"$(blue_box "$work/window.png")"
  [ -n "$py" ] && [ "$pw" -gt 200 ] && [ "$ph" -gt 150 ]
}
wait_until 30 photo_on_screen || fail "the photo does not show"
shot photo
pass

# ---- 2. Insert > Talkballoon, then typing at once
phase="type right after inserting"
open_menu alt+i || fail "the Insert menu did not open"
key Return # Talkballoon, the menu's first command
wait_until 20 has_window "Object properties" || fail "no Object properties window for the new balloon"
props=$(visible_window "Object properties")
wait_until 10 active_is "$props" ||
  fail "the Object properties window does not hold the keyboard (active: $(xdotool getactivewindow 2>/dev/null))"
xdotool type --delay 40 "HELLO WORLD"
sleep 0.5
shot typed
pass

# ---- 3. the typed text is in the saved photo
phase="text saved"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
key ctrl+s
wait_until 30 differs_from "$work/original.jpg" "$photo" || fail "Ctrl+S saved no balloon"
cp "$photo" "$work/with-text.jpg"
cp "$photo" "$artifacts/e2e-objects-with-text.jpg"
focus_titled 20 "Object properties" || fail "the Object properties window does not get the keyboard"
key ctrl+a BackSpace
sleep 0.5
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
key ctrl+s
wait_until 30 differs_from "$work/with-text.jpg" "$photo" || fail "the photo saved without the text does not differ"
cp "$photo" "$work/without-text.jpg"
read -r bw bh bx by <<<"$(dark_box "$work/without-text.jpg")"
[ -n "$bh" ] && [ "$bw" -gt 40 ] && [ "$bh" -gt 30 ] || fail "no balloon in the saved photo ($bw $bh $bx $by)"
dark_changes "$work/with-text.jpg" "$work/without-text.jpg" "$work/text.png" || fail "cannot measure the text"
cp "$work/text.png" "$artifacts/e2e-objects-text-mask.png"
dark=$(count_white "$work/text.png")
[ -n "$dark" ] && [ "$dark" -ge 40 ] || fail "the typed text left only ${dark:-no} dark pixels in the photo"
read -r tw th tx ty <<<"$(mask_box "$work/text.png")"
[ -n "$th" ] && [ "$tx" -ge "$bx" ] && [ "$ty" -ge "$by" ] && [ $((tx + tw)) -le $((bx + bw)) ] &&
  [ $((ty + th)) -le $((by + bh)) ] ||
  fail "the text ($tw x $th at $tx,$ty) is not inside the balloon ($bw x $bh at $bx,$by)"
echo "text: $dark dark pixels in $tw x $th at $tx,$ty; balloon: $bw x $bh at $bx,$by"
pass

# ---- the properties window stays below the editor's own dialogs and above no other program
phase="stacking"
has_window "Object properties" || fail "the Object properties window went away"
props=$(visible_window "Object properties")
xprop -id "$props" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE &&
  fail "the Object properties window stays above every other window"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
open_menu alt+e || fail "the Edit menu did not open"
key Up Up # Swap and rotate..., the item above the last one
sleep 0.3
key Return
wait_until 20 has_window "Swap and rotate" || fail "the Swap and rotate dialog did not appear"
dialog=$(visible_window "Swap and rotate")
stacked_below() { # lower upper: the window manager stacks Lower under Upper
  local list i lower=-1 upper=-1 n=0
  list=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*# //; s/,/ /g')
  for i in $list; do
    [ $((i)) = $(($1)) ] && lower=$n
    [ $((i)) = $(($2)) ] && upper=$n
    n=$((n + 1))
  done
  [ "$lower" -ge 0 ] && [ "$upper" -gt "$lower" ]
}
wait_until 10 stacked_below "$props" "$dialog" || fail "the Object properties window covers the Swap and rotate dialog"
shot dialog-above-properties
focus_titled 20 "Swap and rotate" || fail "the rotate dialog does not get the keyboard"
key Escape
wait_until 20 no_window "Swap and rotate" || fail "the rotate dialog did not close"
pass

# ---- 4. one menu on a right click: the object's
phase="object menu"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
photo_on_screen || fail "the photo is no longer shown"
# The balloon was made centred on the card, as the photo is shown: its middle is on the
# photo's middle.
cx=$((px + pw / 2 - 10)) cy=$((py + ph / 2))
before=$(app_windows)
xdotool mousemove --window "$main" "$cx" "$cy" click 3
wait_until 10 more_windows_than "$before" || fail "a right click on the balloon opened no menu"
sleep 1
shot object-menu
menus=$(($(app_windows) - before))
[ "$menus" = 1 ] || fail "a right click on the balloon opened $menus menus"
# Off the menu, so the keyboard alone picks its first item.
xdotool mousemove 5 5
sleep 0.3
key Down Return
wait_until 20 has_window "Attention" ||
  fail "the first item of the menu is not Delete object (no delete question; Information: $(has_window Information && echo shown))"
shot delete-question
focus_titled 20 "Attention" || fail "the delete question does not get the keyboard"
key Return
wait_until 20 no_window "Attention" || fail "the delete question did not close"
has_window "Information" && fail "the photo window asks to close"
has_window "Glimmora v1.6" || fail "the main window is gone"
photo_on_screen || fail "the photo page is gone"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
key ctrl+s
no_balloon() {
  local n
  n=$(compare -metric AE -fuzz 25% "$work/original.jpg" "$photo" null: 2>&1 | cut -d' ' -f1)
  [ "${n%.*}" -le 20 ] 2>/dev/null
}
wait_until 30 no_balloon || fail "the photo saved after Delete object still shows the balloon"
pass

phase="exit"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
key ctrl+q
wait_for_end 30 || fail "the program still runs after Exit"
[ "$status" = 0 ] || fail "the program ended with status $status"
pass

echo "end-to-end objects passed; screenshots in $artifacts"
