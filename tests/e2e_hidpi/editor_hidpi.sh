#!/usr/bin/env bash
# The staged editor at QT_SCALE_FACTOR=2 on a 1920 x 1080 X screen (960 x 540 logical) under
# openbox: the main window, frame and all, fits the screen, and so does the smallest size it asks
# for; a photo handed over on the command line shows on its page, its tab in view (screenshot).
# How sharp the photo is at scale 2 is checked by the editor's HiDpiTest against a reference
# resize. Screenshots go to the artifacts.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4
e2e_screen=1920x1080x24
e2e_begin e2e-hidpi Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert identify

start_x_session || fail "no X server with openbox after 3 attempts"
pass

stage_editor --splash=300
mkdir -p "$work/photos"
# Two-pixel black and white columns.
photo="$work/photos/stripes.bmp"
convert -size 4x1 xc:black -fill white -draw "rectangle 2,0 3,0" -write mpr:s +delete -size 1600x1000 tile:mpr:s \
  -type TrueColor "BMP3:$photo" || fail "cannot make the test photo"

phase="main window at scale 2"
export QT_SCALE_FACTOR=2
start_app "$prog" editor Glimmora "$photo"
wait_until 40 has_window "Glimmora v1.6" || fail "main window did not appear"
focus_titled 30 "Glimmora v1.6" || fail "the main window does not get the keyboard"
main=$focused
sleep 1
# The frame's outer box (decorations included) inside the 1920 x 1080 screen.
# The window with its frame (xwininfo -frame: the window manager's decorations included).
read -r X Y WIDTH HEIGHT < <(xwininfo -id "$main" -frame | awk '/Absolute upper-left X/{x=$4}
  /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
shot main-window || fail "no screenshot"
[ -n "$WIDTH" ] && [ $((X + WIDTH)) -le 1920 ] && [ $((Y + HEIGHT)) -le 1080 ] && [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] ||
  fail "the main window leaves the screen: ${WIDTH}x${HEIGHT}+${X}+${Y}"
# Smallest size asked of the window manager (WM_NORMAL_HINTS), in device pixels: it fits too.
read -r minw minh < <(xprop -id "$main" WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')
[ -n "$minh" ] && [ "$minw" -le 1920 ] && [ "$minh" -le 1040 ] || fail "the smallest window asked for is ${minw}x${minh}"
pass

phase="the photo shows"
# The page's middle shows the photo's stripes: dark and light pixels side by side. (How sharp
# the photo is at scale 2, against a reference resize, is the editor test HiDpiTest's check.)
spread=
photo_shown() {
  import -window "$main" "$work/window.png" 2>>"$work/import.log" || return 1
  spread=$(convert "$work/window.png" -gravity center -crop 200x100+0+0 +repage -colorspace gray \
    -format "%[fx:int(255*minima)] %[fx:int(255*maxima)]" info: 2>/dev/null)
  local lo hi
  read -r lo hi <<<"$spread"
  [ -n "$hi" ] && [ "$lo" -lt 60 ] && [ "$hi" -gt 190 ]
}
wait_until 30 photo_shown || fail "the photo does not show on its page (darkest and lightest: $spread)"
shot photo || fail "no screenshot"
convert "$work/window.png" -gravity center -crop 240x120+0+0 +repage -scale 400% "$artifacts/e2e-hidpi-photo-detail.png" 2>/dev/null
pass

phase="exit"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
xdotool key --clearmodifiers ctrl+q
wait_for_end 30 || fail "the program still runs after Exit"
[ "$status" = 0 ] || fail "the program ended with status $status"
pass
echo "end-to-end passed; screenshots in $artifacts"
