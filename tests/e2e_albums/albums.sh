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
if [ $# -ne 2 ]; then
  echo "usage: $0 ALBUM_HOST ARTIFACTS_DIR" >&2
  exit 2
fi
host=$(realpath "$1") artifacts=$2

e2e_begin e2e-albums Xvfb openbox xdotool xdpyinfo xprop import convert

export HOME=$work/home ORVAN_ROOT=$work/orvan XDG_CONFIG_HOME=$work/home/.config
export XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SESSION_MANAGER
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

visible_window() { # title: the id of a viewable window with exactly that title
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
has_window() { [ -n "$(visible_window "$1")" ]; }
no_window() { [ -z "$(visible_window "$1")" ]; }
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
focus_window() { # id
  timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1
  wait_until 5 sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = '$1' ]"
}
# Waits for the window, brings it forward and answers its id in $win.
window_up() { # title
  wait_until 30 has_window "$1" || fail "no window \"$1\""
  win=$(visible_window "$1")
  focus_window "$win" || fail "the window \"$1\" does not get the keyboard"
}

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
focus_window "$main" || fail "the album page does not get the keyboard back"
xdotool key --clearmodifiers ctrl+i
window_up "Import photos into album: Holiday"
explorer=$win
sleep 1 # the thumbnails come in the background; the screenshot should show them
shot explorer || fail "no screenshot"
xdotool key --clearmodifiers ctrl+a
sleep 0.5
xdotool key --clearmodifiers Return # Import is the default button
window_up "Message"
xdotool key --clearmodifiers Return # "3 photos succesfully imported", OK
wait_until 20 no_window "Message" || fail "the count message did not close"
imported=$(ls "$prog/Albums/Album2" | sort | tr '\n' ' ')
[ "$imported" = "blue.jpg green.jpg red.jpg " ] || fail "the album holds: $imported"
focus_window "$explorer" || fail "the explorer does not get the keyboard back"
xdotool key --clearmodifiers Escape
wait_until 20 no_window "Import photos into album: Holiday" || fail "Esc did not close the explorer"
# The folder imported from leads the explorer's location list and is its next start folder.
grep -qiF "Favorites=$photos/" "$prog/Vimo.ini" || fail "the location list was not written back"
grep -qixF "Directory=$photos/" "$prog/Vimo.ini" || fail "the import folder was not remembered"
app_ended && fail "the host ended"
pass

# ---- 3. One photo chosen in "Open photo..."
phase="open photo"
focus_window "$main" || fail "the album page does not get the keyboard back"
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
