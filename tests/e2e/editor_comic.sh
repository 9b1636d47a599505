#!/usr/bin/env bash
# A comic photo made with the keyboard in the staged editor, on its own X server (Xvfb) under
# openbox, driven with xdotool:
#   1. the editor started with a photo (800 x 600, one colour) shows it;
#   2. a talk balloon from the Insert menu brings up the "Object properties" window;
#   3. a text typed into its text field;
#   4. the photo turned by 90 degrees through "Swap and rotate..." (Edit menu, keyboard only);
#   5. Ctrl+S: the saved JPEG is 600 x 800;
#   6. the text emptied and saved again: what the text changed in the photo is dark and lies
#      inside the box of the balloon's outline.
# Screenshots of each window go to the artifacts. Every phase must pass; a missing tool is a
# failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4

e2e_begin e2e-comic Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert compare identify


start_x_session || fail "no X server with openbox after 3 attempts"

stage_editor
photo="$work/photos/Comic.jpg"
# One middle blue: the balloon's outline and the text's black stand out from it.
stage_photo "$photo" '#4080c0'
pass

# Measures on pictures (ImageMagick); a box is "w h x y".
dark_box() { # picture: the box of its dark pixels (a balloon's outline on the blue photo)
  convert "$1" -colorspace gray -threshold 35% -negate -bordercolor black -border 1 -trim \
    -format "%w %h %[fx:page.x-1] %[fx:page.y-1]" info: 2>/dev/null
}
size_of() { identify -format "%w %h\n" "$1" 2>/dev/null; }
# Pixels that differ clearly between A and B and are dark in A, as a white-on-black mask.
dark_changes() { # a b out
  convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 25% \
    \( "$1" -colorspace gray -threshold 35% -negate \) -compose multiply -composite "$3" 2>/dev/null
}
# ---- 1. the editor with the photo
phase="open"
start_app "$prog" editor Glimmora "$photo"
wait_until 40 has_window "Glimmora v1.6" || fail "the main window did not appear"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
main=$focused
photo_shown() {
  import -window "$main" "$work/window.png" 2>>"$work/import.log" || return 1
  local w h c
  read -r w h < <(size_of "$work/window.png") || return 1
  c=$(convert "$work/window.png" -crop 40x40+$((w / 2 - 20))+$((h / 2 - 20)) +repage -scale 1x1 \
    -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info: 2>/dev/null)
  read -r r g b <<<"$c"
  [ -n "$b" ] && [ "$r" -lt 110 ] && [ "$b" -gt 150 ]
}
wait_until 30 photo_shown || fail "the photo does not show"
shot photo
pass

# ---- 2. a talk balloon and its properties window
phase="balloon"
open_menu alt+i || fail "the Insert menu did not open"
key Return # Talkballoon, the menu's first command
wait_until 20 has_window "Object properties" || fail "no Object properties window for the new balloon"
shot balloon-and-properties
pass

# ---- 3. the text, typed into the properties window's text field
phase="text"
focus_titled 20 "Object properties" || fail "the Object properties window does not get the keyboard"
key ctrl+a
xdotool type --delay 40 "HELLO WORLD"
sleep 0.5
shot text-typed
pass

# ---- 4. the photo turned by 90 degrees
phase="rotate"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
open_menu alt+e || fail "the Edit menu did not open"
# The menu opens with no item active: Up takes the last item (Scale photo...), Up again the
# one above it.
key Up Up
sleep 0.3
shot edit-menu
key Return
wait_until 20 has_window "Swap and rotate" || fail "the Swap and rotate dialog did not appear"
focus_titled 20 "Swap and rotate" || fail "the rotate dialog does not get the keyboard"
shot rotate-dialog
key Down # from Swap to Rotate degree (90 is its first choice)
sleep 0.3
shot rotate-90
key Return
wait_until 20 no_window "Swap and rotate" || fail "the rotate dialog did not close"
pass

# ---- 5. saved: the photo file is turned
phase="save"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
key ctrl+s
turned() { [ "$(size_of "$photo")" = "600 800" ]; }
wait_until 30 turned || fail "the saved photo is $(size_of "$photo"), not 600 x 800"
cp "$photo" "$work/with-text.jpg"
cp "$photo" "$artifacts/e2e-comic-saved.jpg"
shot saved
pass

# ---- 6. the text inside the balloon
phase="text inside the balloon"
has_window "Object properties" || fail "the balloon is no longer selected after the turn"
focus_titled 20 "Object properties" || fail "the Object properties window does not get the keyboard"
key ctrl+a BackSpace
sleep 0.5
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
key ctrl+s
text_gone() {
  local n
  n=$(compare -metric AE -fuzz 25% "$work/with-text.jpg" "$photo" null: 2>&1 | cut -d' ' -f1)
  [ "${n%.*}" -gt 20 ] 2>/dev/null
}
wait_until 30 text_gone || fail "the photo saved without the text does not differ"
cp "$photo" "$work/without-text.jpg"
[ "$(size_of "$work/without-text.jpg")" = "600 800" ] || fail "the second save is not 600 x 800"
# The balloon without its text: its outline and pointer.
read -r bw bh bx by <<<"$(dark_box "$work/without-text.jpg")"
[ -n "$bh" ] && [ "$bw" -gt 40 ] && [ "$bh" -gt 30 ] || fail "no balloon in the saved photo ($bw $bh $bx $by)"
dark_changes "$work/with-text.jpg" "$work/without-text.jpg" "$work/text.png" || fail "cannot measure the text"
cp "$work/text.png" "$artifacts/e2e-comic-text-mask.png"
dark=$(count_white "$work/text.png")
[ -n "$dark" ] && [ "$dark" -ge 40 ] || fail "the text left only ${dark:-no} dark pixels"
read -r tw th tx ty <<<"$(mask_box "$work/text.png")"
[ -n "$th" ] && [ "$tx" -ge "$bx" ] && [ "$ty" -ge "$by" ] && [ $((tx + tw)) -le $((bx + bw)) ] &&
  [ $((ty + th)) -le $((by + bh)) ] ||
  fail "the text ($tw x $th at $tx,$ty) is not inside the balloon ($bw x $bh at $bx,$by)"
echo "text: $dark dark pixels in $tw x $th at $tx,$ty; balloon: $bw x $bh at $bx,$by"
pass

# ---- the end: Exit; the photo is saved, nothing is asked
phase="exit"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
key ctrl+q
wait_until 30 app_ended || fail "the program still runs after Exit"
wait "$app_pid"
status=$?
app_pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
pass

echo "end-to-end comic passed; screenshots in $artifacts"
