#!/usr/bin/env bash
# The staged editor on its own X server (Xvfb) under a real window manager (openbox), so
# focus and stacking behave as on a desktop; driven with the keyboard through xdotool and
# looked at with X tools and screenshots.
#   1. Not installed: the error appears; OK is pressed and the program ends.
#   2. Installed: the main window appears, has the keyboard, and no error shows.
#   3. A photo handed to the running editor by a second start; the photo shows in the window.
#   4. A talk balloon from the Insert menu, dragged and resized by a corner handle with the
#      mouse, saved with Ctrl+S: the photo file holds it where it was dragged.
#   5. Three Ctrl+Z and Ctrl+S: the photo file is as it was.
#   6. A changed page asks before it closes; Enter answers Yes and the photo is saved.
#   7. Exit with the keyboard: the program ends and remembers the photo in its reopen list.
# Every phase must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4

e2e_begin e2e Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert identify


start_editor() { # log name
  start_app "$prog" "$1" Glimmora
}

start_x_session || fail "no X server with openbox after 3 attempts"
pass

# ---- the program folder
# Not installed yet: no product key.
stage_editor --splash --no-key

# ---- 1. Not installed: the error, OK pressed, the program ends.
phase="not installed"
start_editor not-installed
wait_until 40 has_window "Error message" || fail "no installation error shown"
shot not-installed || fail "no screenshot"
focus_titled 20 "Error message" || fail "the error dialog does not get the keyboard"
xdotool key --clearmodifiers Return # OK is the dialog's default button
wait_for_end 20 || fail "the program still runs after OK"
[ "$status" = 0 ] || fail "the program ended with status $status"
pass

# ---- 2. Installed: the main window appears and holds the keyboard.
phase="main window"
"$cli" productkey write Glimmora "$prog/" >"$work/cli.log" 2>&1 || fail "glimmora-cli productkey write failed"
start_editor editor
wait_until 40 has_window "Glimmora v1.6" || fail "main window did not appear"
# Looked up again at each try: the window manager may map the window once more as it is
# maximised and placed.
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
main=$focused
has_window "Error message" && fail "unexpected error dialog"
shot editor || fail "no screenshot"
app_ended && fail "the editor ended"
pass

# ---- 3. A second start hands the photo to the running editor.
phase="open a photo"
photo="$work/photos/Sunny day.jpg"
mkdir -p "$work/photos"
# Top half blue, bottom half orange: easy to recognise in a screenshot.
convert -size 1600x1200 xc:'#2060e0' \( -size 1600x600 xc:'#f08020' \) -geometry +0+600 -composite "$photo" ||
  fail "cannot make the test photo"
cp "$photo" "$work/original.jpg"
# A second start with the photo hands it to the running editor, which opens it as a page.
(cd "$prog" && exec ./Glimmora "$photo") >"$work/second.log" 2>&1 &
second=$!
wait_until 20 sh -c "! kill -0 $second 2>/dev/null" || fail "the second start did not end"
app_ended && fail "the editor ended after opening a photo"
# The page shows the photo: both of its colours appear in the main window.
seen=
photo_shown() {
  import -window "$main" "$work/window.png" 2>>"$work/import.log" || return 1
  local w h upper lower
  read -r w h < <(identify -format "%w %h\n" "$work/window.png" 2>>"$work/import.log") || return 1
  # The photo is centred in the page: sample an eighth above and below the middle.
  upper=$(colour_at "$work/window.png" $((w / 2)) $((h / 2 - h / 8)))
  lower=$(colour_at "$work/window.png" $((w / 2)) $((h / 2 + h / 8)))
  seen="$w x $h: upper $upper, lower $lower"
  near "$upper" 32 96 224 && near "$lower" 240 128 32
}
wait_until 30 photo_shown || fail "the photo does not show in the main window ($seen)"
shot photo-open || fail "no screenshot"
pass

# ---- 4. A talk balloon from the Insert menu, dragged and resized with the mouse, saved.
phase="balloon"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
import -window root "$work/before.png" || fail "no screenshot"
xdotool key --clearmodifiers alt+i
sleep 0.5
xdotool key --clearmodifiers Return # Talkballoon, the menu's first command
changed_box() { # a b: the box "w h x y" of what differs between two pictures
  convert "$1" "$2" -compose difference -composite -threshold 8% -trim -format "%w %h %X %Y" info: 2>/dev/null
}
# The page's picture area: the main window less its menus and tool bars above, the object
# buttons at the left and the page tabs below (their enabled states change with the selection),
# and less the right edge of the screen, where the object properties window appears.
eval "$(xdotool getwindowgeometry --shell "$main")"
right=$((X + WIDTH - 20))
[ "$right" -gt 1010 ] && right=1010
area="$((right - X - 100))x$((HEIGHT - 200))+$((X + 100))+$((Y + 130))"
changed_box_screen() { # a.png b.png: changed_box inside the page's picture area, in screen pixels
  local w h x y
  read -r w h x y < <(convert "$1" "$2" -crop "$area" +repage -compose difference -composite -threshold 8% \
    -trim -format "%w %h %X %Y\n" info: 2>/dev/null)
  [ -n "$w" ] && echo "$w $h $((x + X + 100)) $((y + Y + 130))"
}
box=
balloon_shown() {
  import -window root "$work/balloon.png" 2>>"$work/import.log" || return 1
  box=$(changed_box_screen "$work/before.png" "$work/balloon.png")
  read -r bw bh bx by <<<"$box"
  [ -n "$bw" ] && [ "$bw" -gt 100 ] && [ "$bh" -gt 60 ]
}
wait_until 20 balloon_shown || fail "no balloon appeared ($box)"
shot balloon-added || fail "no screenshot"
read -r bw bh bx by <<<"$box"
# Drag it by its middle 80 to the right and 60 down.
cx=$((bx + bw / 2)) cy=$((by + bh / 2))
xdotool mousemove "$cx" "$cy" mousedown 1
for step in 1 2 3 4; do xdotool mousemove $((cx + 20 * step)) $((cy + 15 * step)); sleep 0.1; done
xdotool mouseup 1
sleep 0.5
import -window root "$work/dragged.png" || fail "no screenshot"
read -r dw dh dx dy <<<"$(changed_box_screen "$work/before.png" "$work/dragged.png")"
[ -n "$dx" ] && [ "$dx" -ge $((bx + 60)) ] && [ "$dy" -ge $((by + 45)) ] ||
  fail "the balloon did not follow the mouse (was $box, now $dw $dh $dx $dy)"
# The bottom-right handle (a small square on the frame's corner) pulled 50 right and 30 down.
hx=$((dx + dw - 4)) hy=$((dy + dh - 4))
xdotool mousemove "$hx" "$hy" mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove $((hx + 10 * step)) $((hy + 6 * step)); sleep 0.1; done
xdotool mouseup 1
sleep 0.5
import -window root "$work/resized.png" || fail "no screenshot"
read -r rw rh rx ry <<<"$(changed_box_screen "$work/before.png" "$work/resized.png")"
[ -n "$rw" ] && [ "$rw" -ge $((dw + 30)) ] && [ "$rh" -ge $((dh + 15)) ] ||
  fail "the corner handle did not resize the balloon (was $dw x $dh, now $rw x $rh)"
shot balloon-resized || fail "no screenshot"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
xdotool key --clearmodifiers ctrl+s
differing() { # a b: how many pixels differ by more than a JPEG's noise
  compare -metric AE -fuzz 12% "$1" "$2" null: 2>&1 | cut -d' ' -f1
}
saved_with_balloon() { n=$(differing "$work/original.jpg" "$photo"); [ "${n%.*}" -gt 500 ] 2>/dev/null; }
wait_until 20 saved_with_balloon || fail "Ctrl+S did not save the balloon into the photo ($n pixels differ)"
# Where it was saved: right of and below the photo's middle, where it was dragged to.
read -r sw sh sx sy <<<"$(changed_box "$work/original.jpg" "$photo")"
[ $((sx + sw / 2)) -gt 800 ] && [ $((sy + sh / 2)) -gt 600 ] ||
  fail "the balloon is not where it was dragged to in the saved photo ($sw $sh $sx $sy)"
cp "$photo" "$artifacts/e2e-saved-with-balloon.jpg" 2>/dev/null
pass

# ---- 5. Undo the resize, the drag and the balloon with Ctrl+Z, save again: the photo is as before.
phase="undo"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
xdotool key --clearmodifiers ctrl+z ctrl+z ctrl+z
sleep 0.5
xdotool key --clearmodifiers ctrl+s
saved_without_balloon() { n=$(differing "$work/original.jpg" "$photo"); [ "${n%.*}" -lt 50 ] 2>/dev/null; }
wait_until 20 saved_without_balloon || fail "after undo the saved photo still differs ($n pixels)"
shot undone || fail "no screenshot"
pass

# ---- 6. A changed page asks before it closes; Enter answers Yes and the photo is saved.
phase="close question"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
xdotool key --clearmodifiers alt+i
sleep 0.5
xdotool key --clearmodifiers Return
sleep 0.5
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
xdotool key --clearmodifiers ctrl+w
wait_until 20 has_window "Information" || fail "closing a changed photo asked nothing"
shot close-question || fail "no screenshot"
focus_window "$(visible_window "Information")" || fail "the question does not get the keyboard"
xdotool key --clearmodifiers Return
wait_until 20 no_window "Information" || fail "the question did not close"
wait_until 20 saved_with_balloon || fail "Yes did not save the photo ($n pixels differ)"
pass

# ---- 7. Exit with the keyboard: the program ends and remembers the photo.
phase="exit"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
xdotool key --clearmodifiers ctrl+q
wait_for_end 30 || fail "the program still runs after Exit"
[ "$status" = 0 ] || fail "the program ended with status $status"
grep -qF "$photo" "$prog/Vimo.ini" 2>/dev/null || fail "the reopen list does not hold the photo"
pass

echo "end-to-end passed; screenshots in $artifacts"
