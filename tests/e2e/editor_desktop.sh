#!/usr/bin/env bash
# The editor as a desktop user meets it, on its own X server (Xvfb) under openbox, driven with
# the keyboard through xdotool:
#   1. the empty window says how to begin;
#   2. Ctrl+O opens Qt's file dialog in the user's Pictures folder; two photos typed into its
#      name field open as two pages (the last one, blue, shown);
#   3. Ctrl+Tab goes on to the first page (red) and Ctrl+Shift+Tab back;
#   4. File > Save a copy... (Alt+F, C) with a PNG name typed into its dialog writes the shown
#      photo there as a PNG of its size, leaving the photo itself as it was;
#   5. Ctrl+Q ends the editor without a question (nothing was changed).
# Screenshots go to the artifacts. Every phase must pass; a missing tool is a failure, never a
# skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4

e2e_begin e2e-desktop Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert identify cmp

start_x_session || fail "no X server with openbox after 3 attempts"

stage_editor
pictures="$HOME/My Photos"
mkdir -p "$pictures" "$work/copies"
printf 'XDG_PICTURES_DIR="$HOME/My Photos"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
stage_photo "$pictures/red.jpg" 'rgb(220,40,40)'
stage_photo "$pictures/blue.jpg" 'rgb(40,80,220)' 640x480
cp "$pictures/red.jpg" "$work/red-original.jpg"
pass

# ---- 1. the empty window
phase="empty window"
start_app "$prog" editor Glimmora
wait_until 40 has_window "Glimmora v1.6" || fail "the main window did not appear"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
main=$focused
sleep 0.5
shot empty-window
pass

# ---- 2. Ctrl+O and two photos typed into Qt's file dialog
phase="open file"
key ctrl+o
window_up "Open file"
dialog=$win
sleep 0.5
shot open-dialog
# The dialog lists the Pictures folder's photos: its name field completes in that folder.
xdotool type --delay 30 '"red.jpg" "blue.jpg"'
sleep 0.3
key Return
wait_until 20 no_window "Open file" || fail "the file dialog did not close"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
wait_until 30 centre_is "$main" 40 80 220 || fail "the blue photo is not shown after opening"
shot opened
pass

# ---- 3. pages by the keyboard
phase="ctrl+tab"
key ctrl+Tab
wait_until 20 centre_is "$main" 220 40 40 || fail "Ctrl+Tab did not show the red photo's page"
shot ctrl-tab
key ctrl+shift+Tab
wait_until 20 centre_is "$main" 40 80 220 || fail "Ctrl+Shift+Tab did not go back to the blue photo"
key ctrl+Tab
wait_until 20 centre_is "$main" 220 40 40 || fail "Ctrl+Tab did not show the red photo's page again"
pass

# ---- 4. a copy of the red photo, anywhere, as PNG
phase="save a copy"
key alt+f
sleep 0.5
key c
window_up "Save a copy"
sleep 0.5
shot save-copy-dialog
key ctrl+a
xdotool type --delay 30 "$work/copies/red copy.png"
sleep 0.3
key Return
copy="$work/copies/red copy.png"
wait_until 30 test -s "$copy" || fail "no copy was written"
wait_until 20 no_window "Save a copy" || fail "the save dialog did not close"
[ "$(identify -format '%m %w %h' "$copy" 2>/dev/null)" = "PNG 800 600" ] ||
  fail "the copy is $(identify -format '%m %w %h' "$copy" 2>&1)"
near "$(colour_at "$copy" 400 300)" 220 40 40 || fail "the copy does not show the red photo"
cmp -s "$pictures/red.jpg" "$work/red-original.jpg" || fail "saving a copy changed the photo itself"
[ "$(ls "$work/copies" | wc -l)" = 1 ] || fail "the copies folder holds $(ls "$work/copies")"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
shot after-copy
pass

# ---- 5. the end
phase="exit"
key ctrl+q
wait_for_end 30 || fail "the program still runs after Ctrl+Q (a question about unsaved changes?)"
[ "$status" = 0 ] || fail "the program ended with status $status"
pass

echo "end-to-end desktop passed; screenshots in $artifacts"
