#!/usr/bin/env bash
# The staged editor on its own X server under openbox while long work runs under its progress
# window, which lets the main window's input through (so that its Cancel can be pressed):
#   1. A photo given on the command line opens as a page.
#   2. Insert > Picture from file... with forty progressive 12-megapixel photos chosen in the
#      explorer (enough for the insertion to outlast the keys below on a fast machine).
#   3. While "Adding to photo" runs, Ctrl+W (Close) and Alt+F4 (the window manager's close):
#      neither is carried out and no question comes; the insertion goes on to its end and the
#      editor stays alive with its page.
#   4. Afterwards the page saves with Ctrl+S (the photo now holds the pictures) and Exit ends
#      the program normally.
# Every phase must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4

e2e_begin e2e-busy Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert identify compare

start_x_session || fail "no X server with openbox after 3 attempts"
pass

# ---- the program folder, installed; the photo to edit and the pictures to insert
phase="set-up"
stage_editor --splash
# The explorer opens in the home folder: the pictures lie there.
pictures=$HOME
mkdir -p "$work/photos"
photo="$work/photos/Beach.jpg"
convert -size 1600x1200 xc:'#2060e0' "$photo" || fail "cannot make the photo"
cp "$photo" "$work/original.jpg"
# Forty photos of 4000 x 3000 (12 megapixels), progressive and with a little noise, so each
# decode takes its time.
convert -size 4000x3000 xc:'#f08020' -attenuate 0.2 +noise Uniform -interlace JPEG "$pictures/p00.jpg" || fail "cannot make the pictures"
for i in $(seq 1 39); do cp "$pictures/p00.jpg" "$pictures/p$(printf %02d "$i").jpg"; done
pass

# ---- 1. The photo from the command line opens as a page.
phase="open"
start_app "$prog" editor Glimmora "$photo"
window_up "Glimmora v1.6"
main=$win
has_window "Error message" && fail "unexpected error dialog"
wait_until 30 centre_is "$main" 32 96 224 || fail "the photo does not show in the main window"
pass

# ---- 2. Insert > Picture from file... (the menu's sixth command), all forty chosen.
phase="choose pictures"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
xdotool key --clearmodifiers alt+i
sleep 0.5
xdotool key --clearmodifiers Down Down Down Down Down Return
window_up "Import to selected photo: Beach.jpg"
explorer=$win
# The explorer lists the pictures once their thumbnails are there (orange).
listed() { window_shot "$explorer" explorer && [ "$(count_colour "$work/explorer.png" 240 128 32)" -gt 2000 ] 2>/dev/null; }
wait_until 120 listed || fail "the explorer does not show the pictures"
shot explorer || fail "no screenshot"
key ctrl+a
sleep 0.5
key Return # the explorer's default button takes the chosen files
wait_until 20 no_window "Import to selected photo: Beach.jpg" || fail "the explorer did not close"
pass

# ---- 3. Close and the window manager's close while the pictures are added.
phase="close during insertion"
wait_until 30 has_window "Progress" || fail "no progress window for the insertion"
shot inserting || fail "no screenshot"
# A close that ran would ask whether to save the changed photo (or the editor would be gone).
asked_or_ended() { has_window "Information" || app_ended; }
for keys in ctrl+w alt+F4; do
  focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard while the work runs"
  xdotool key --clearmodifiers "$keys"
  sleep 0.3
  asked_or_ended && fail "$keys closed during the insertion (its question came, or the editor ended)"
done
has_window "Progress" || fail "the insertion ended before the close could be asked (too few pictures)"
shot asked-during-insertion || fail "no screenshot"
wait_until 300 no_window "Progress" || fail "the insertion did not end"
asked_or_ended && fail "a close ran during the insertion (its question came, or the editor ended)"
sleep 1
app_ended && fail "the editor ended after the insertion"
has_window "Glimmora v1.6" || fail "the main window went"
shot after-insertion || fail "no screenshot"
pass

# ---- 4. The page is whole: it saves with the pictures; Exit ends the program.
phase="save and exit"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
xdotool key --clearmodifiers ctrl+s
changed() { n=$(compare -metric AE -fuzz 12% "$work/original.jpg" "$photo" null: 2>&1 | cut -d' ' -f1); [ "${n%.*}" -gt 10000 ] 2>/dev/null; }
n=
wait_until 60 changed || fail "Ctrl+S did not save the pictures into the photo ($n pixels differ)"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
xdotool key --clearmodifiers ctrl+q
wait_for_end 60 || fail "the program still runs after Exit"
[ "$status" = 0 ] || fail "the program ended with status $status"
pass

echo "end-to-end passed; screenshots in $artifacts"
