#!/usr/bin/env bash
# The album windows on their own X server (Xvfb) under a real window manager (openbox), driven
# with the keyboard and the mouse through xdotool, as a user does:
#   1. A new album "Holiday" through its name box.
#   2. Three photos imported into it through the explorer (Ctrl+A, Enter, the count message).
#   3. One of them chosen in "Open photo..." (a click on its thumbnail, Enter).
# Screenshots of the album page, the explorer and the overview go to the artifacts. Every phase
# must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
source "$(dirname "${BASH_SOURCE[0]}")/album_steps.sh"
if [ $# -ne 2 ]; then
  echo "usage: $0 ALBUM_HOST ARTIFACTS_DIR" >&2
  exit 2
fi
host=$(realpath "$1") artifacts=$2

e2e_begin e2e-albums Xvfb openbox xdotool xdpyinfo xprop import convert



start_x_session || fail "no X server with openbox after 3 attempts"

# ---- the program folder, three photos to import, the settings that point at them
prog="$work/Program Folder"
photos="$work/My photos"
mkdir -p "$prog/Albums" "$photos"
convert -size 800x600 xc:'#2050e0' "$photos/blue.jpg" &&
  convert -size 800x600 xc:'#20c040' "$photos/green.jpg" &&
  convert -size 600x800 xc:'#e03020' "$photos/red.jpg" || fail "cannot make the test photos"
# The new album will be the second one (Album2); "Open photo..." starts in it.
printf '[Explore]\nDirectory=%s/\n[Albums]\nalbum=%s/Albums/Album2/\n' "$photos" "$prog" >"$prog/Vimo.ini"
(cd "$prog" && exec "$host") >"$work/host.log" 2>&1 &
app_pid=$!
window_up "Album host"
main=$win
pass

# ---- 1. A new album
phase="new album"
xdotool key --clearmodifiers ctrl+n
window_up "New album..."
xdotool type --delay 20 "Holiday"
xdotool key --clearmodifiers Return
wait_until 20 no_window "New album..." || fail "the name box did not close"
wait_until 10 grep -qa "Holiday" "$prog/Album.avq" || fail "the index holds no album Holiday"
[ -d "$prog/Albums/Album2" ] || fail "no folder Albums/Album2"
sleep 0.5
shot album-page || fail "no screenshot"
app_ended && fail "the host ended"
pass

# ---- 2. Three photos imported through the explorer
phase="import"
focus_titled 20 "Album host" || fail "the album page does not get the keyboard back"
xdotool key --clearmodifiers ctrl+i
window_up "Import photos into album: Holiday"
explorer=$win
import_three_photos Album2 Holiday
# The folder imported from leads the explorer's location list and is its next start folder.
grep -qiF "Favorites=$photos/" "$prog/Vimo.ini" || fail "the location list was not written back"
app_ended && fail "the host ended"
pass

# ---- 3. One photo chosen in "Open photo..."
phase="open photo"
focus_titled 20 "Album host" || fail "the album page does not get the keyboard back"
xdotool key --clearmodifiers ctrl+o
window_up "Open photo - Selected album: Holiday"
overview=$win
sleep 1
# The first thumbnail (blue.jpg) sits at the top left of the thumbnail area.
xdotool mousemove --window "$overview" 70 100 click 1
sleep 0.5
shot overview || fail "no screenshot"
xdotool key --clearmodifiers Return # Open has the focus once a photo is chosen
wait_until 20 no_window "Open photo - Selected album: Holiday" || fail "Open did not close the overview"
opened=$(cat "$prog/opened.txt" 2>/dev/null)
[ "$opened" = "$prog/Albums/Album2/blue.jpg" ] || fail "opened: '$opened'"
app_ended && fail "the host ended"
pass

echo "end-to-end passed; screenshots in $artifacts"
