#!/usr/bin/env bash
# The albums through the staged editor itself, on its own X server (Xvfb) under a real window
# manager (openbox), driven with the keyboard and the mouse through xdotool as a user does:
#   1. Album > Manage... opens the album management page.
#   2. Album > New... makes the album "Holiday" through its name dialog: a folder and an index
#      entry on disk.
#   3. Album > Import photos... opens the explorer; three photos imported (Ctrl+A, Import, the
#      count message): the album folder holds them.
#   4. File > Open photo... (Ctrl+Shift+O) shows the album's photos in the overview; a click on the
#      second one and Open open it as a photo page, which shows that photo.
#   5. The album page's pop-up menu: Rename... and Delete... are refused while the album's photo
#      is open; Close ends the page and the editor goes on with the photo page.
#   6. Exit: the reopen list holds the opened album photo.
# Screenshots of the album page, the explorer, the overview and the photo page go to the
# artifacts. Every phase must pass; a missing tool is a failure, never a skip. Every wait is
# bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
source "$(dirname "${BASH_SOURCE[0]}")/album_steps.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4

e2e_begin e2e-editor-albums Xvfb openbox xdotool xdpyinfo xprop import convert identify


# Opens a menu of the main window with its Alt key and picks the item reached with Down
# pressed Downs times from the first enabled one.
menu_item() { # alt-key downs
  focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
  xdotool key --clearmodifiers "alt+$1"
  sleep 0.5
  local i
  for ((i = 0; i < $2; i++)); do
    xdotool key --clearmodifiers Down
    sleep 0.1
  done
  xdotool key --clearmodifiers Return
}
album_names() { # the album names of the index, one a line (102-byte entries: length, 50 bytes, ...)
  local size i n
  size=$(stat -c %s "$prog/Album.avq" 2>/dev/null) || return 0
  for ((i = 0; i < size / 102; i++)); do
    n=$(od -An -tu1 -j $((i * 102)) -N1 "$prog/Album.avq" | tr -d ' ')
    [ "$n" -gt 0 ] && dd if="$prog/Album.avq" bs=1 skip=$((i * 102 + 1)) count="$n" 2>/dev/null && echo
  done
}
album_folder() { # name: the folder of the album with that name in the index
  local size i n
  size=$(stat -c %s "$prog/Album.avq" 2>/dev/null) || return 1
  for ((i = 0; i < size / 102; i++)); do
    n=$(od -An -tu1 -j $((i * 102)) -N1 "$prog/Album.avq" | tr -d ' ')
    if [ "$n" -gt 0 ] && [ "$(dd if="$prog/Album.avq" bs=1 skip=$((i * 102 + 1)) count="$n" 2>/dev/null)" = "$1" ]; then
      n=$(od -An -tu1 -j $((i * 102 + 51)) -N1 "$prog/Album.avq" | tr -d ' ')
      dd if="$prog/Album.avq" bs=1 skip=$((i * 102 + 52)) count="$n" 2>/dev/null
      return 0
    fi
  done
  return 1
}

start_x_session || fail "no X server with openbox after 3 attempts"

# ---- the program folder, installed, three photos to import and the settings that point at them
stage_editor --splash
photos="$work/My photos"
mkdir -p "$photos"
convert -size 800x600 xc:'#2050e0' "$photos/blue.jpg" &&
  convert -size 800x600 xc:'#20c040' "$photos/green.jpg" &&
  convert -size 600x800 xc:'#e03020' "$photos/red.jpg" || fail "cannot make the test photos"
# The explorer starts in the photos' folder. A fresh program folder's index holds the example
# album (Album1), so the new album gets Album2, where "Open photo..." starts.
printf '[Explore]\nDirectory=%s/\n[Albums]\nalbum=%s/Albums/Album2/\n' "$photos" "$prog" >>"$prog/Vimo.ini"
start_app "$prog" editor Glimmora
window_up "Glimmora v1.6"
main=$win
has_window "Error message" && fail "unexpected error dialog"
pass

# ---- 1. Album > Manage... (the menu's first item)
phase="album page"
window_shot "$main" before-page || fail "no screenshot"
menu_item a 0
# The page's album strip and cards change the window: wait until it differs.
page_shown() {
  window_shot "$main" page || return 1
  n=$(compare -metric AE -fuzz 5% "$work/before-page.png" "$work/page.png" null: 2>&1 | cut -d' ' -f1)
  [ "${n%.*}" -gt 2000 ] 2>/dev/null
}
wait_until 20 page_shown || fail "no album page appeared ($n pixels changed)"
[ -f "$prog/Album.avq" ] || fail "the album page did not make the album index"
app_ended && fail "the editor ended"
pass

# ---- 2. Album > New... : Manage, (separator), Open (disabled: no album selected), New.
phase="new album"
menu_item a 1
window_up "New album..."
xdotool type --delay 20 "Holiday"
xdotool key --clearmodifiers Return
wait_until 20 no_window "New album..." || fail "the name dialog did not close"
wait_until 10 sh -c "grep -qa Holiday '$prog/Album.avq'" || fail "the index holds no album Holiday"
folder=$(album_folder Holiday) || fail "the index holds no album Holiday: $(album_names | tr '\n' ',')"
[ "$folder" = "Album2" ] || fail "the album got the folder '$folder', not Album2"
[ -d "$prog/Albums/$folder" ] || fail "no folder Albums/$folder"
names=$(album_names | tr '\n' ',')
[ "$names" = "Example,Holiday," ] || fail "the index lists: $names"
sleep 0.5
shot album-page || fail "no screenshot"
app_ended && fail "the editor ended"
pass

# ---- 3. Album > Import photos... (the menu's last item; the new album is selected)
phase="import"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
xdotool key --clearmodifiers alt+a
sleep 0.5
xdotool key --clearmodifiers Up Return # from the first item up wraps to the last
window_up "Import photos into album: Holiday"
explorer=$win
import_three_photos Album2 Holiday
app_ended && fail "the editor ended"
pass

# ---- 4. File > Open photo... through the photo overview
phase="open photo"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
xdotool key --clearmodifiers ctrl+shift+o
window_up "Open photo - Selected album: Holiday"
overview=$win
wait_until 30 shows_three_photos "$overview" overview || fail "the overview does not show the album's three photos"
# The cards are 100 x 100 from (10, 10) of the thumbnail area with a pitch of 105, in name
# order: blue, green, red. Click the middle of the green one.
read -r gx gy < <(convert "$work/overview.png" -fuzz 12% -fill black +opaque "rgb(32,192,64)" \
  -trim -format "%[fx:int(page.x+w/2)] %[fx:int(page.y+h/2)]\n" info: 2>/dev/null)
[ -n "$gx" ] || fail "the green photo's thumbnail was not found"
xdotool mousemove --window "$overview" "$gx" "$gy" click 1
sleep 0.5
shot overview || fail "no screenshot"
xdotool key --clearmodifiers Return # Open has the focus once a photo is chosen
wait_until 20 no_window "Open photo - Selected album: Holiday" || fail "Open did not close the overview"
# The photo page shows the green photo in the main window.
photo_shown() {
  window_shot "$main" window || return 1
  local w h
  read -r w h < <(identify -format "%w %h\n" "$work/window.png" 2>>"$work/import.log") || return 1
  seen=$(colour_at "$work/window.png" $((w / 2)) $((h / 2)))
  near "$seen" 32 192 64
}
seen=
wait_until 30 photo_shown || fail "the green photo does not show as a page (middle: $seen)"
shot photo-page || fail "no screenshot"
app_ended && fail "the editor ended"
pass

# ---- 5. The album page's pop-up menu: Rename... and Delete... refused while a photo of the
# album is open; Close ends the page and the editor goes on.
phase="pop-up menu"
menu_item a 0 # Manage... brings the page forward
photo_hidden() { ! photo_shown; }
wait_until 20 photo_hidden || fail "the album page did not come forward"
popup_item() { # keys...: a right click in the page's empty middle, then the keys
  focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + WIDTH * 2 / 3)) $((Y + HEIGHT * 2 / 3)) click 3
  sleep 0.5
  xdotool key --clearmodifiers "$@"
}
# Close, New..., Open..., Delete..., Rename..., Import photos...: Up from none is the last.
for command in rename delete; do
  if [ $command = rename ]; then popup_item Up Up Return; else popup_item Up Up Up Return; fi
  window_up "Error" # "Can't <command> album. Photo(s) from this album are in use."
  shot "in-use-$command" || fail "no screenshot"
  xdotool key --clearmodifiers Return
  wait_until 20 no_window "Error" || fail "the in-use message did not close"
done
[ "$(album_names | tr '\n' ',')" = "Example,Holiday," ] || fail "the index changed: $(album_names | tr '\n' ',')"
[ -f "$prog/Albums/Album2/green.jpg" ] || fail "the album lost its photos"
window_shot "$main" before-close || fail "no screenshot"
popup_item Down Return # Close
page_gone() {
  window_shot "$main" after-close || return 1
  n=$(compare -metric AE -fuzz 5% "$work/before-close.png" "$work/after-close.png" null: 2>&1 | cut -d' ' -f1)
  [ "${n%.*}" -gt 2000 ] 2>/dev/null
}
wait_until 20 page_gone || fail "Close in the pop-up menu did not close the page"
wait_until 10 photo_shown || fail "the photo page is not shown after the album page closed (middle: $seen)"
app_ended && fail "the editor ended"
pass

# ---- 6. Exit: the opened photo is the album's, remembered in the reopen list
phase="exit"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
xdotool key --clearmodifiers ctrl+q
wait_until 30 app_ended || fail "the program still runs after Exit"
wait "$app_pid"
status=$?
app_pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
grep -qF "$prog/Albums/Album2/green.jpg" "$prog/Vimo.ini" || fail "the reopen list does not hold the album's green.jpg"
grep -qF "$photos/green.jpg" "$prog/Vimo.ini" && fail "the photo opened from outside the album"
pass

echo "end-to-end passed; screenshots in $artifacts"
