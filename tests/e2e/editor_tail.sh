#!/usr/bin/env bash
# A balloon's pointer dragged with the mouse in the staged editor, on its own X server (Xvfb)
# under openbox, driven with xdotool:
#   1. the editor started with a photo (800 x 600, one colour) shows it;
#   2. Insert > Talkballoon: the selected balloon shows its tail handle on the pointer, just
#      above its tip;
#   3. the tail handle dragged with the mouse to the lower right, Ctrl+S: the saved photo has
#      the tail's dark outline near the point the mouse left it (in photo pixels), where the
#      photo saved before the drag had none.
# Screenshots go to the artifacts. Every phase must pass; a missing tool is a failure, never a
# skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4

e2e_begin e2e-tail Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert compare identify

start_x_session || fail "no X server with openbox after 3 attempts"

stage_editor
photo="$work/photos/Tail.jpg"
stage_photo "$photo" '#4080c0'
cp "$photo" "$work/original.jpg"
pass

blue_box() { # the box of the large area of about the photo's blue (the icons' bits of blue left out)
  local w h x y
  read -r w h x y < <(convert "$1" -fuzz 8% -fill black +opaque "rgb(64,128,192)" -fill white \
    -opaque "rgb(64,128,192)" -morphology Erode Square:8 -bordercolor black -border 1 -trim \
    -format "%w %h %[fx:page.x-1] %[fx:page.y-1]\n" info: 2>/dev/null)
  [ -n "$y" ] && echo "$((w + 16)) $((h + 16)) $((x - 8)) $((y - 8))"
}
dark_box() {
  convert "$1" -colorspace gray -threshold 35% -negate -bordercolor black -border 1 -trim \
    -format "%w %h %[fx:page.x-1] %[fx:page.y-1]" info: 2>/dev/null
}
# Dark pixels of a picture in the square of side 2R around (x, y).
dark_near() { # picture x y r
  convert "$1" -crop "$(($4 * 2))x$(($4 * 2))+$(($2 - $4))+$(($3 - $4))" +repage -colorspace gray \
    -threshold 35% -negate -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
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
photo_w=$pw photo_h=$ph photo_x=$px photo_y=$py
echo "shown photo: $photo_w x $photo_h at $photo_x,$photo_y"
pass

# ---- 2. a talk balloon with its tail handle
phase="insert"
open_menu alt+i || fail "the Insert menu did not open"
key Return # Talkballoon
wait_until 20 has_window "Object properties" || fail "no Object properties window for the new balloon"
# Out of the way of the photo (it opens over the photo's lower right), left of the photo.
props=$(visible_window "Object properties")
xdotool windowmove --sync "$props" 0 560 >/dev/null 2>&1 || fail "cannot move the Object properties window"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
key ctrl+s
wait_until 30 differs_from "$work/original.jpg" "$photo" || fail "Ctrl+S saved no balloon"
cp "$photo" "$work/before-drag.jpg"
balloon_on_screen() {
  window_shot "$main" window || return 1
  # Inside the photo's dotted frame.
  convert "$work/window.png" -crop "$((photo_w - 8))x$((photo_h - 8))+$((photo_x + 4))+$((photo_y + 4))" +repage \
    "$work/shown.png" || return 1
  read -r bw bh bx by <<<"$(dark_box "$work/shown.png")"
  bx=$((bx + 4)) by=$((by + 4))
  [ -n "$by" ] && [ "$bw" -gt 40 ] && [ "$bh" -gt 30 ]
}
wait_until 20 balloon_on_screen || fail "no balloon on the shown photo"
shot inserted
# The frame's handles are symmetric about the balloon; the tail handle stands on the pointer,
# 10 pixels above the tip, where the bottom handle's middle is (4 pixels above the lowest row).
hx=$((photo_x + bx + bw / 2)) hy=$((photo_y + by + bh - 4 - 10))
read -r wx wy < <(xwininfo -id "$main" | awk -F: '/Absolute upper-left X/{x=$2} /Absolute upper-left Y/{y=$2} END{print x+0, y+0}')
[ -n "$wy" ] || fail "cannot tell where the main window is"
echo "balloon on the shown photo: $bw x $bh at $bx,$by; tail handle at $hx,$hy in the window at $wx,$wy"
pass

# ---- 3. the tail dragged and saved
phase="drag the tail"
dx=220 dy=150
xdotool mousemove $((wx + hx)) $((wy + hy))
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((wx + hx + dx * step / 10)) $((wy + hy + dy * step / 10))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.5
shot dragged
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
key ctrl+s
wait_until 30 differs_from "$work/before-drag.jpg" "$photo" || fail "the photo saved after the drag is unchanged"
cp "$photo" "$artifacts/e2e-tail-saved.jpg"
# The tip in photo pixels: where the mouse let go on the shown photo, at the photo's scale.
tx=$(((hx + dx - photo_x) * 800 / photo_w)) ty=$(((hy + dy - photo_y) * 600 / photo_h))
r=$((6 * 800 / photo_w + 4))
saved=$(dark_near "$photo" "$tx" "$ty" "$r")
before=$(dark_near "$work/before-drag.jpg" "$tx" "$ty" "$r")
echo "dark pixels near the tip ($tx,$ty): $saved after the drag, $before before"
[ -n "$saved" ] && [ "$saved" -ge 3 ] || fail "no tail outline near the dragged tip ($tx,$ty) in the saved photo"
[ "${before:-1}" = 0 ] || fail "the photo before the drag already had dark pixels at ($tx,$ty)"
pass

phase="exit"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
key ctrl+q
wait_for_end 30 || fail "the program still runs after Exit"
[ "$status" = 0 ] || fail "the program ended with status $status"
pass

echo "end-to-end tail passed; screenshots in $artifacts"
