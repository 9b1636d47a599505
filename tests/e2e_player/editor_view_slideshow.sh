#!/usr/bin/env bash
# The editor's View > Slideshow... on its own X server (Xvfb) under a real window manager
# (openbox): the editor and the player staged with scripts/stage, two slideshows made with the
# staged glimmora-cli in the program folder's SlideShow folder, one picked in the list with the
# keyboard; the player comes up on it, showing its first picture.
#   1. The editor's main window appears and holds the keyboard.
#   2. View > Slideshow... shows the list of the folder's slideshows.
#   3. The second slideshow is picked and OK pressed: the player's window ("Reelvane": a
#      slideshow handed over at start leaves the caption as it is) comes up, the player was
#      given that container, and it shows its first (red, not Autumn's blue) picture; a
#      screenshot of it goes to the artifacts.
#   4. Both programs close with the keyboard.
# Every phase must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
if [ $# -ne 3 ]; then
  echo "usage: $0 SOURCE_DIR BUILD_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
source_dir=$1 build=$2 artifacts=$3

e2e_begin e2e-view-slideshow Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert identify
prog="$work/Program Folder"
e2e_cleanup_extra() {
  # The player the editor started is not our child: end those of this run.
  for pid in $(pgrep -f "^$prog/" 2>/dev/null); do kill "$pid" 2>/dev/null; done
}


running() { pgrep -f "^$prog/$1" >/dev/null 2>&1; }
not_running() { ! running "$1"; }

start_x_session || fail "no X server with openbox after 3 attempts"

# ---- the program folder as an installation stages it, and two slideshows in its SlideShow
# folder: "Autumn" (blue, green) and "Holiday" (red, green).
mkdir -p "$prog" "$work/photos"
# No tip of the day: this run drives the main window from its first moment.
printf '[Startup]\nShowTip=0\n' >"$prog/Vimo.ini"
bash "$source_dir/scripts/stage" "$build" "$prog" Glimmora Reelvane >"$work/stage.log" 2>&1 ||
  fail "scripts/stage failed"
[ -x "$prog/Glimmora" ] && [ -x "$prog/Reelvane" ] && [ -d "$prog/SlideShow" ] || fail "the staging is incomplete"
convert -size 640x480 xc:'#d02020' "$work/photos/red.jpg" &&
  convert -size 640x480 xc:'#20c040' "$work/photos/green.jpg" &&
  convert -size 640x480 xc:'#2040e0' "$work/photos/blue.jpg" || fail "cannot make the pictures"
"$prog/glimmora-cli" shw create "$prog/SlideShow/Autumn.SHW" "$work/photos/blue.jpg" "$work/photos/green.jpg" \
  >"$work/cli.log" 2>&1 || fail "glimmora-cli shw create failed"
"$prog/glimmora-cli" shw create "$prog/SlideShow/Holiday.SHW" "$work/photos/red.jpg" "$work/photos/green.jpg" \
  >>"$work/cli.log" 2>&1 || fail "glimmora-cli shw create failed"
pass

# ---- 1. The editor's main window.
phase="editor"
start_app "$prog" editor Glimmora
wait_until 60 has_window "Glimmora v1.6" || fail "the editor's main window did not appear"
main=$(visible_window "Glimmora v1.6")
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
shot editor || fail "no screenshot"
pass

# ---- 2. View > Slideshow... (the first line of the View menu) lists the slideshows.
phase="view slideshow list"
xdotool key --clearmodifiers alt+v
sleep 0.5
xdotool key --clearmodifiers Return
wait_until 20 has_window "View slideshow" || fail "the list of slideshows did not appear"
list=$(visible_window "View slideshow")
focus_window "$list" || fail "the list does not get the keyboard"
shot list "$list" || fail "no screenshot"
pass

# ---- 3. "Holiday" picked by its first letter, OK with Enter: the player shows it.
phase="player on the picked slideshow"
xdotool key --clearmodifiers H
sleep 0.3
xdotool key --clearmodifiers Return
wait_until 40 running Reelvane || fail "the player was not started from the program folder"
wait_until 40 has_window "Reelvane" || fail "no player window"
player=$(visible_window "Reelvane")
pgrep -af "^$prog/Reelvane" | grep -q "$prog/SlideShow/Holiday.SHW" || fail "the player was not given the container"
wait_until 20 centre_is "$player" 208 32 32 || fail "the first (red) picture of Holiday is not shown"
shot player "$player" || fail "no screenshot"
has_window "View slideshow" && fail "the list stayed open"
pass

# ---- 4. Both close with the keyboard.
phase="close"
focus_window "$player" || fail "the player does not get the keyboard"
xdotool key --clearmodifiers alt+F4
wait_until 20 not_running Reelvane || fail "the player did not close"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
xdotool key --clearmodifiers alt+F4
wait_until 30 sh -c "! kill -0 $app_pid 2>/dev/null" || fail "the editor did not close"
wait "$app_pid"
status=$?
app_pid=
[ "$status" = 0 ] || fail "the editor ended with status $status"
pass
echo "all phases passed"
