#!/usr/bin/env bash
# The staged editor's display-mode offer on an 800 x 600 X server under openbox, with an xrandr
# on PATH that lists 1024 x 768 and records every switch (the X server's own screen stays as it
# is, so the editor's screen still shows 800 x 600 after a switch xrandr called a success):
#   1. Started with a photo, the editor offers 1024 x 768; Yes (Space on the default button)
#      switches, and the keep question, left unanswered, sets 800 x 600 back by itself; the
#      editor goes on with its photo.
#   2. Started again: Yes, then Yes to the keep question (Shift+Tab, Space): the editor starts
#      again in the same process with the photo it was started with, shows it, and asks nothing
#      more (the switch did not hold on the screen, so it does not start again and again).
#   3. Exit ends it normally.
# Every phase must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4

e2e_begin e2e-display Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert identify

# An X server of 800 x 600 (the shared one is larger than the offer asks for), with openbox.
start_narrow_display() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until 10 test -s "$work/display" || return 1
  export DISPLAY=":$(head -n 1 "$work/display")"
  wait_until 10 xdpyinfo >/dev/null 2>&1 && alive "$xvfb_pid" || return 1
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_until 15 wm_running && alive "$wm_pid" && alive "$xvfb_pid"
}
started=
for attempt in 1 2 3; do
  start_narrow_display && started=1 && break
  stop_display
  sleep "$attempt"
done
[ -n "$started" ] || fail "no X server with openbox after 3 attempts"
pass

phase="set-up"
stage_editor --splash
mkdir -p "$work/photos" "$work/fake-bin"
photo="$work/photos/-Sunny day.jpg" # a name that looks like an option must stay a photo
convert -size 640x480 xc:'#f08020' "$photo" || fail "cannot make the photo"
echo 800x600 >"$work/xrandr-current"
cat >"$work/fake-bin/xrandr" <<EOF
#!/bin/sh
echo "\$@" >> '$work/xrandr.calls'
if [ "\$1" = --query ]; then
  current=\$(cat '$work/xrandr-current')
  echo 'Screen 0: minimum 8 x 8, current 800 x 600, maximum 32767 x 32767'
  echo 'default connected primary 800x600+0+0 (normal) 0mm x 0mm'
  for m in 1024x768 800x600; do
    if [ "\$m" = "\$current" ]; then echo "   \$m      60.00*"; else echo "   \$m      60.00"; fi
  done
  exit 0
fi
[ "\$1" = --output ] && [ "\$3" = --mode ] && echo "\$4" > '$work/xrandr-current'
exit 0
EOF
chmod +x "$work/fake-bin/xrandr"
export PATH="$work/fake-bin:$PATH"
pass

photo_shown() { centre_is "$main" 240 128 32; }
# The main window (again after a restart) once it holds the keyboard: its id in $main.
main_up() {
  wait_until 40 has_window "Glimmora v1.6" || fail "no main window"
  focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
  main=$focused
}
# The offer appears as the main window does: it is looked up again until it holds the keyboard.
question_up() {
  wait_until 40 has_window "Information" || fail "no question shown"
  focus_titled 20 "Information" || fail "the question does not get the keyboard"
}
switches() { grep -c -- '--mode' "$work/xrandr.calls" 2>/dev/null; }

# ---- 1. Yes, then no answer to the keep question: the old mode comes back by itself.
phase="no answer keeps the old mode"
start_app "$prog" editor Glimmora "$photo"
first_pid=$app_pid
question_up
shot offer || fail "no screenshot"
key space # Yes, the default button
wait_until 20 sh -c "grep -q -- '--mode 1024x768' '$work/xrandr.calls'" || fail "Yes did not switch to 1024 x 768"
wait_until 20 has_window "Information" || fail "no question whether to keep the mode"
shot keep-question || fail "no screenshot"
wait_until 40 no_window "Information" || fail "the keep question did not close by itself"
wait_until 10 sh -c "grep -q -- '--mode 800x600' '$work/xrandr.calls'" || fail "the old mode was not set back"
[ "$(cat "$work/xrandr-current")" = 800x600 ] || fail "the screen was left in $(cat "$work/xrandr-current")"
main_up
wait_until 30 photo_shown || fail "the editor does not show its photo after the mode came back"
[ "$app_pid" = "$first_pid" ] && ! app_ended || fail "the editor ended"
grep -qi '^pixelwidth=[1-9]' "$prog/Vimo.ini" && fail "a mode is still remembered to be given back"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
key ctrl+q
wait_for_end 30 || fail "the program still runs after Exit"
[ "$status" = 0 ] || fail "the program ended with status $status"
pass

# ---- 2. Yes and Yes: the editor starts again with its photo and asks nothing more.
phase="kept: started again with the photo"
rm -f "$work/xrandr.calls"
start_app "$prog" editor Glimmora "$photo"
first_pid=$app_pid
question_up
key space # Yes
wait_until 20 sh -c "grep -q -- '--mode 1024x768' '$work/xrandr.calls'" || fail "Yes did not switch to 1024 x 768"
wait_until 20 has_window "Information" || fail "no question whether to keep the mode"
focus_titled 10 "Information" || fail "the keep question does not get the keyboard"
key shift+Tab space # from No, the default, to Yes
# The program starts again in its own process: its first window goes, a new one comes.
wait_until 40 no_window "Information" || fail "the keep question did not close"
wait_until 40 has_window "Glimmora v1.6" || fail "no main window after the restart"
main_up
wait_until 30 photo_shown || fail "the restarted editor does not show the photo it was started with"
shot restarted || fail "no screenshot"
app_ended && fail "the editor ended instead of starting again"
sleep 2 # a second offer would come at once
has_window "Information" && fail "the restarted editor asks again"
[ "$(switches)" = 1 ] || fail "xrandr was asked to switch $(switches) times"
grep -c "^--query" "$work/xrandr.calls" >/dev/null || fail "xrandr was never asked for its modes"
pass

phase="exit"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
key ctrl+q
wait_for_end 30 || fail "the program still runs after Exit"
[ "$status" = 0 ] || fail "the program ended with status $status"
pass

echo "end-to-end passed; screenshots in $artifacts"
