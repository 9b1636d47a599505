#!/usr/bin/env bash
# The player and the screensaver on their own X server (Xvfb) under a real window manager
# (openbox), started the way the desktop starts them, driven with xdotool and looked at with
# X tools and screenshots:
#   1. Started once without a slideshow, the player registers the .SHW type with the desktop.
#   2. A slideshow opened the way a file manager opens it (gio open: the desktop's mime
#      database and default application) starts the player on it; the picture shows.
#   3. Play from the menu with the keyboard: the show runs full screen.
#   4. Closing the player removes its private folder; a folder a killed player left behind is
#      removed by the next start.
#   5. The screensaver with "/S" and a slideshow chosen starts the player in screensaver mode,
#      full screen; a key ends it.
#   6. Without a slideshow, "/S" shows the photo list full screen; a second "/S" ends at once;
#      a key ends the show. With a slideshow the player could not show, the photo list too, and
#      a mouse movement ends it.
#   7. The screensaver with "-window-id" of another program's window draws into that window.
#   8. The preview ("/P <window>") draws the logo into the window until it is hidden.
# Every phase must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
if [ $# -ne 3 ]; then
  echo "usage: $0 REELVANE QUILME ARTIFACTS_DIR" >&2
  exit 2
fi
reelvane=$1 quilme=$2 artifacts=$3

e2e_begin e2e-player Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert identify xlogo gio update-mime-database xdg-mime dd
e2e_cleanup_extra() {
  # Players started by gio or the screensaver are not our children: end those of this run.
  for pid in $(pgrep -f "^$prog/" 2>/dev/null); do kill "$pid" 2>/dev/null; done
}


running() { pgrep -f "^$prog/$1" >/dev/null 2>&1; }
not_running() { ! running "$1"; }
geometry() { # id: "x y w h" of the window on the screen
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^  Width/ {w=$2} /^  Height/ {h=$2} END {print x, y, w, h}'
}
screen_size() { xdpyinfo | awk '/dimensions:/ {print $2}' | tr x ' '; }
private_folders() { find "$XDG_RUNTIME_DIR/orvan" -maxdepth 1 -name 'Reelvane-*' -type d 2>/dev/null | sort; }

# ---- a slideshow container written byte by byte: 200 records of 304 bytes, then each file on
# a 500-byte block (padded with 0x01); a record holds StartBlock, Size, the name and SoundOf.
le32() { # value: four little-endian bytes as printf escapes
  local v=$(($1 & 0xFFFFFFFF))
  printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) $(((v >> 16) & 255)) $(((v >> 24) & 255))
}
make_container() { # container file[:soundof]... (records from 1 up, in order)
  local out=$1 record=1 item file soundof size pad start name
  shift
  head -c 60800 /dev/zero >"$out"
  for item in "$@"; do
    file=${item%%:*}
    soundof=-1
    [ "$item" != "$file" ] && soundof=${item##*:}
    size=$(stat -c %s "$file")
    pad=$(((500 - $(stat -c %s "$out") % 500) % 500))
    head -c "$pad" /dev/zero | tr '\000' '\001' >>"$out"
    start=$(($(stat -c %s "$out") / 500))
    cat "$file" >>"$out"
    name=$(basename "$file")
    printf "$(le32 "$start")$(le32 "$size")\\x$(printf %02x ${#name})%s" "$name" |
      dd of="$out" bs=1 seek=$((304 * record)) conv=notrunc status=none
    printf "$(le32 "$soundof")" | dd of="$out" bs=1 seek=$((304 * record + 96)) conv=notrunc status=none
    record=$((record + 1))
  done
}

start_x_session || fail "no X server with openbox after 3 attempts"

# ---- the program folder and a slideshow: red, green (with a sound) and blue pictures
prog="$work/Program Folder"
mkdir -p "$prog" "$work/shows"
cp "$reelvane" "$prog/Reelvane" && cp "$quilme" "$prog/Quilme" || fail "cannot stage the programs"
convert -size 640x480 xc:'#d02020' "$work/shows/red.jpg" &&
  convert -size 640x480 xc:'#20c040' "$work/shows/green.jpg" &&
  convert -size 640x480 xc:'#2040e0' "$work/shows/blue.jpg" || fail "cannot make the pictures"
{ printf 'RIFF'; printf "$(le32 836)"; printf 'WAVEfmt '; printf "$(le32 16)"; printf '\x01\x00\x01\x00';
  printf "$(le32 8000)$(le32 16000)"; printf '\x02\x00\x10\x00data'; printf "$(le32 800)"; head -c 800 /dev/zero; } \
  >"$work/shows/tone.wav"
show="$work/shows/Holiday.SHW"
make_container "$show" "$work/shows/red.jpg" "$work/shows/green.jpg" "$work/shows/tone.wav:2" "$work/shows/blue.jpg"
pass

# ---- 1. The first start registers the file type with the desktop.
phase="registration"
start_app "$prog" register Reelvane
wait_until 40 has_window "Reelvane" || fail "the player's window did not appear"
main=$(visible_window "Reelvane")
wait_until 20 test -f "$XDG_DATA_HOME/applications/orvan-Reelvane.desktop" || fail "no desktop entry written"
grep -q "MimeType=application/x-orvan-shw;" "$XDG_DATA_HOME/applications/orvan-Reelvane.desktop" ||
  fail "the desktop entry does not open slideshows"
wait_until 20 test -f "$XDG_DATA_HOME/mime/packages/orvan-shw.xml" || fail "no mime type written"
shot empty-window "$main" || fail "no screenshot"
focus_titled 20 "Reelvane" || fail "the player does not get the keyboard"
xdotool key --clearmodifiers alt+F4
wait_until 20 sh -c "! kill -0 $app_pid 2>/dev/null" || fail "the player did not close"
wait "$app_pid"
app_pid=
[ -z "$(private_folders)" ] || fail "the private folder stayed: $(private_folders)"
pass

# ---- 2. A file manager's double-click: gio opens the slideshow with its default application.
phase="open through the association"
[ "$(xdg-mime query default application/x-orvan-shw 2>/dev/null)" = "orvan-Reelvane.desktop" ] ||
  fail "the player is not the default for slideshows"
(cd "$work" && gio open "$show") >"$work/gio.log" 2>&1 || fail "gio open failed"
wait_until 40 has_window "Reelvane" || fail "the player did not start on the slideshow"
main=$(visible_window "Reelvane")
wait_until 20 centre_is "$main" 208 32 32 || fail "the first (red) picture is not shown"
[ -n "$(private_folders)" ] || fail "the running player has no private folder"
shot window "$main" || fail "no screenshot"
pass

# ---- 3. Play, from the File menu with the keyboard: full screen, then the pictures change.
phase="play full screen"
focus_titled 20 "Reelvane" || fail "the player does not get the keyboard"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key --clearmodifiers Down Return
read -r sw sh < <(screen_size)
full_screen() {
  read -r x y w h < <(geometry "$main")
  [ "$w" = "$sw" ] && [ "$h" = "$sh" ] && [ "$x" = 0 ] && [ "$y" = 0 ]
}
wait_until 20 full_screen || fail "the show is not full screen ($(geometry "$main"))"
wait_until 20 centre_is "$main" 208 32 32 || fail "the show does not start at the red picture"
# The floating bar: the play bar and the progress bar (260 x 46), centred, 60 pixels above the
# bottom of the screen, above the show.
bar_shown() {
  local id x y w h
  for id in $(xdotool search --onlyvisible --pid "$(pgrep -f "^$prog/Reelvane" | head -n 1)" 2>/dev/null); do
    read -r x y w h < <(geometry "$id")
    if [ "$w" = 260 ] && [ "$h" = 46 ] && [ "$y" = $((sh - 60)) ] && [ "$x" = $(((sw - 260) / 2)) ]; then
      bar=$id
      return 0
    fi
  done
  return 1
}
wait_until 20 bar_shown || fail "the floating bar is not shown"
import -window root "$work/screen.png" 2>>"$work/import.log" || fail "no screenshot"
bar_colour=$(colour_at "$work/screen.png" $((sw / 2)) $((sh - 60 + 20)))
[ -n "$bar_colour" ] && [ "$bar_colour" != "0,0,0" ] || fail "the floating bar is hidden behind the show"
shot full-screen || fail "no screenshot"
has_window "Reelvane" || fail "the player's window went away"
wait_until 20 centre_is "$main" 32 192 64 || fail "the show did not move on to the green picture"
shot full-screen-next || fail "no screenshot"
pass

# ---- 4. Closing removes the private folder; a killed player's folder goes at the next start.
phase="private folder"
xdotool key --clearmodifiers alt+F4
wait_until 20 not_running Reelvane || fail "the player did not close"
[ -z "$(private_folders)" ] || fail "the private folder stayed after closing: $(private_folders)"
start_app "$prog" killed Reelvane "$show"
wait_until 40 has_window "Reelvane" || fail "the player did not start"
wait_until 20 test -n "$(private_folders)" || fail "no private folder"
left=$(private_folders)
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=
[ -d "$left" ] || fail "the killed player's folder is not there to be cleaned"
start_app "$prog" restart Reelvane "$show"
wait_until 40 has_window "Reelvane" || fail "the player did not start again"
wait_until 20 test ! -d "$left" || fail "the abandoned folder $left was not removed"
main=$(visible_window "Reelvane")
focus_titled 20 "Reelvane" || fail "the player does not get the keyboard"
xdotool key --clearmodifiers alt+F4
wait_until 20 sh -c "! kill -0 $app_pid 2>/dev/null" || fail "the player did not close"
wait "$app_pid"
app_pid=
[ -z "$(private_folders)" ] || fail "the private folder stayed: $(private_folders)"
pass

# ---- 5. The screensaver plays the chosen slideshow through the player; a key ends it.
phase="screensaver plays the slideshow"
mkdir -p "$ORVAN_ROOT/Windows"
printf '[Screensaver]\nProgram=%s\nFilename=%s\n' "$prog/Reelvane" "$show" >"$ORVAN_ROOT/Windows/QUILMERE.INI"
(cd "$prog" && exec ./Quilme /S) >"$work/quilme-s.log" 2>&1
[ $? = 0 ] || fail "the screensaver did not end after starting the player"
wait_until 40 has_window "Reelvane" || fail "the player did not start as the screensaver"
main=$(visible_window "Reelvane")
wait_until 20 full_screen || fail "the screensaver show is not full screen"
wait_until 20 centre_is "$main" 208 32 32 || fail "the screensaver show does not show the red picture"
shot screensaver || fail "no screenshot"
# A second "/S" while the player runs starts nothing.
(cd "$prog" && exec ./Quilme /S) >"$work/quilme-s2.log" 2>&1
[ "$(pgrep -fc "^$prog/Reelvane")" = 1 ] || fail "a second player was started"
focus_titled 20 "Reelvane" || fail "the screensaver show does not get the keyboard"
xdotool key --clearmodifiers x
wait_until 20 not_running Reelvane || fail "a key did not end the screensaver show"
[ -z "$(private_folders)" ] || fail "the private folder stayed: $(private_folders)"
pass

# ---- 6. Without a slideshow, "/S" shows the editor's photo list itself; a key ends it.
phase="screensaver photo show"
convert -size 400x300 xc:'#e0c020' "$work/shows/yellow.jpg" || fail "cannot make the photo"
printf '[Screensaver]\nProgram=\nFilename=\n[config]\nfiles="%s"\n' "$work/shows/yellow.jpg" \
  >"$ORVAN_ROOT/Windows/QUILMERE.INI"
(cd "$prog" && exec ./Quilme /S) >"$work/quilme-photos.log" 2>&1 &
app_pid=$!
wait_until 40 has_window "ScreenForm" || fail "the photo show did not appear"
saver=$(visible_window "ScreenForm")
wait_until 20 centre_is "$saver" 224 192 32 || fail "the photo is not shown"
shot photo-show || fail "no screenshot"
# A second "/S" while the photo show runs ends at once.
(cd "$prog" && exec timeout 20 ./Quilme /S) >"$work/quilme-photos2.log" 2>&1
[ $? = 0 ] || fail "a second screensaver did not end at once"
has_window "ScreenForm" || fail "the photo show went away"
focus_window "$saver" || fail "the photo show does not get the keyboard"
xdotool key --clearmodifiers x
wait_until 20 sh -c "! kill -0 $app_pid 2>/dev/null" || fail "a key did not end the photo show"
wait "$app_pid"
app_pid=
pass

# ---- 6b. A slideshow chosen that the player could not show: the photo show runs instead (no
# player, no error on an empty screen), and a mouse movement ends it as any input does.
phase="screensaver with an unreadable slideshow"
printf 'not a slideshow' >"$work/shows/broken.SHW"
printf '[Screensaver]\nProgram=%s\nFilename=%s\n[config]\nfiles="%s"\n' "$prog/Reelvane" "$work/shows/broken.SHW" \
  "$work/shows/yellow.jpg" >"$ORVAN_ROOT/Windows/QUILMERE.INI"
xdotool mousemove 400 300
(cd "$prog" && exec ./Quilme /S) >"$work/quilme-broken.log" 2>&1 &
app_pid=$!
wait_until 40 has_window "ScreenForm" || fail "the photo show did not appear instead"
saver=$(visible_window "ScreenForm")
wait_until 20 centre_is "$saver" 224 192 32 || fail "the photo is not shown"
running Reelvane && fail "the player was started on a slideshow it cannot show"
shot broken-slideshow || fail "no screenshot"
xdotool mousemove 480 380
wait_until 20 sh -c "! kill -0 $app_pid 2>/dev/null" || fail "a mouse movement did not end the photo show"
wait "$app_pid"
app_pid=
pass

# ---- 7. XScreenSaver's display mode: the photo show drawn into another program's window.
phase="screensaver in a given window"
printf '[config]\nfiles="%s"\n' "$work/shows/yellow.jpg" >"$ORVAN_ROOT/Windows/QUILMERE.INI"
xlogo -geometry 400x300+100+100 >"$work/xlogo.log" 2>&1 &
other_pid=$!
wait_until 20 has_window "xlogo" || fail "no xlogo window"
target=$(visible_window "xlogo")
shot xlogo-before "$target" || fail "no screenshot"
"$prog/Quilme" -window-id "$target" >"$work/quilme-window.log" 2>&1 &
app_pid=$!
wait_until 30 centre_is "$target" 224 192 32 || fail "the photo was not drawn into the window"
shot window-id "$target" || fail "no screenshot"
kill -TERM "$app_pid"
wait_until 20 sh -c "! kill -0 $app_pid 2>/dev/null" || fail "the screensaver did not end on SIGTERM"
wait "$app_pid"
status=$?
app_pid=
[ "$status" = 0 ] || fail "the screensaver ended with status $status"
pass

# ---- 8. The system's preview: the logo drawn into the given window until that window hides.
phase="preview"
"$prog/Quilme" /P "$target" >"$work/quilme-preview.log" 2>&1 &
app_pid=$!
# The logo is a lens on a dark blue film strip over black: black shows at the window's corner.
corner_black() {
  import -window "$target" "$work/window.png" 2>>"$work/import.log" &&
    near "$(colour_at "$work/window.png" 5 5)" 0 0 0
}
wait_until 30 corner_black || fail "the logo was not drawn into the window"
shot preview "$target" || fail "no screenshot"
kill -0 "$app_pid" 2>/dev/null || fail "the preview ended while its window shows"
xdotool windowunmap "$target"
wait_until 20 sh -c "! kill -0 $app_pid 2>/dev/null" || fail "the preview did not end when its window was hidden"
wait "$app_pid"
app_pid=
pass
echo "all phases passed"
