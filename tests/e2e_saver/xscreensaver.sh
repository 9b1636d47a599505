#!/usr/bin/env bash
# The screensaver as a hack of the real XScreenSaver (Debian's xscreensaver) on an X server of
# its own (Xvfb) under openbox. XScreenSaver refuses to run as root, so when the test runs as
# root every program of the user runs as an unprivileged user of the test's own (setpriv with a
# uid nobody has, and a home in the test's folder).
#   1. The slideshow is chosen with the player's own command (Extra > "Use slideshow as
#      screensaver", answered with the keyboard); the player says XScreenSaver took it, and
#      ~/.xscreensaver selects the hack through a link without the blank of the program folder.
#   2. xscreensaver-command -activate: XScreenSaver runs the hack, which plays the slideshow's
#      first picture full screen (checked by its pixels).
#   3. -deactivate ends the hack and the player it started, and leaves no extracted picture.
#   4. The settings window's preview ("--root --window-id ID") draws the show into that window;
#      the window going away ends it all.
#   5. The same hack given its window through XSCREENSAVER_WINDOW; SIGTERM ends it all.
#   6. A slideshow that cannot be read: the hack shows the photo show in the window instead of
#      an error box nobody could answer.
# Every phase must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 REELVANE QUILME GLIMMORA_CLI ARTIFACTS_DIR" >&2
  exit 2
fi
reelvane=$1 quilme=$2 cli=$3 artifacts=$4

e2e_begin e2e-xscreensaver Xvfb openbox xdotool xwininfo xlogo import convert identify xscreensaver xscreensaver-command setpriv pgrep
prog="$work/Program Folder"
e2e_cleanup_extra() {
  as_user xscreensaver-command -exit >/dev/null 2>&1
  for pid in $(pgrep -f "^$prog/" 2>/dev/null) $(pgrep -x xscreensaver 2>/dev/null); do
    [ "$(stat -c %u "/proc/$pid" 2>/dev/null)" = "$(as_uid)" ] && kill "$pid" 2>/dev/null
  done
}

# The user's programs: as an unprivileged user of the test's own when run as root.
saver_uid=
if [ "$(id -u)" = 0 ]; then
  for saver_uid in $(seq 47000 47999); do
    getent passwd "$saver_uid" >/dev/null || break
  done
fi
as_uid() { echo "${saver_uid:-$(id -u)}"; }
as_user_prefix=()
[ -n "$saver_uid" ] && as_user_prefix=(setpriv --reuid="$saver_uid" --regid="$saver_uid" --clear-groups --)
as_user() { "${as_user_prefix[@]}" "$@"; }
running() { pgrep -f "^$prog/$1" >/dev/null 2>&1; }
none_running() { ! running Quilme && ! running Reelvane; }
private_pictures() { find "$XDG_RUNTIME_DIR/orvan" -mindepth 1 2>/dev/null | grep -c 'Reelvane-'; }
windows_of() { # pid: the viewable windows that process owns (by _NET_WM_PID)
  xdotool search --onlyvisible --pid "$1" 2>/dev/null
}
# A viewable window of the process other than Window: its id in $win.
other_window_of() { # pid window
  win=$(windows_of "$1" | grep -vx "$2" | head -n 1)
  [ -n "$win" ]
}

start_x_session || fail "no X server with openbox after 3 attempts"

# ---- the installation: the screensaver and the player in a folder whose name holds a blank,
# the editor's product key naming it, a slideshow of a red and a blue picture
phase="set-up"
mkdir -p "$prog" "$work/shows"
cp "$reelvane" "$prog/Reelvane" && cp "$quilme" "$prog/Quilme" || fail "cannot stage the programs"
convert -size 640x480 xc:'#d02020' "$work/shows/red.jpg" &&
  convert -size 640x480 xc:'#2040e0' "$work/shows/blue.jpg" || fail "cannot make the pictures"
QT_QPA_PLATFORM=offscreen "$cli" shw create "$work/shows/Holiday.SHW" "$work/shows/red.jpg" "$work/shows/blue.jpg" \
  >"$work/cli.log" 2>&1 || fail "cannot make the slideshow"
QT_QPA_PLATFORM=offscreen "$cli" productkey write Glimmora "$prog/" >>"$work/cli.log" 2>&1 || fail "cannot write the product key"
if [ -n "$saver_uid" ]; then
  chown -R "$saver_uid:$saver_uid" "$work" && chmod 755 "$work" || fail "cannot hand the folder to the test's user"
fi
pass

# ---- 1. the player's command makes the slideshow XScreenSaver's screensaver
phase="choose the slideshow in the player"
(cd "$prog" && exec "${as_user_prefix[@]}" ./Reelvane "$work/shows/Holiday.SHW") >"$work/player.log" 2>&1 &
app_pid=$!
wait_until 30 sh -c "[ -n \"\$(xdotool search --onlyvisible --pid $app_pid 2>/dev/null)\" ]" || fail "the player shows no window"
player_win=$(windows_of "$app_pid" | head -n 1)
focus_window "$player_win" || fail "the player does not get the keyboard"
key alt+e
wait_until 5 other_window_of "$app_pid" "$player_win" || fail "the Extra menu does not open"
key Return
question() { other_window_of "$app_pid" "$player_win" && [ "$(xdotool getwindowname "$win" 2>/dev/null)" != "" ]; }
wait_until 10 question || fail "no question came up"
focus_window "$win" || fail "the question does not get the keyboard"
shot question
key Return
wait_until 20 sh -c "grep -q 'quilme --root' '$HOME/.xscreensaver' 2>/dev/null" || fail "~/.xscreensaver names no hack"
wait_until 10 other_window_of "$app_pid" "$player_win" || fail "the player does not say what it did"
focus_window "$win" || fail "the message does not get the keyboard"
shot told
key Return
grep -q $'^mode:\t\tone$' "$HOME/.xscreensaver" || fail "~/.xscreensaver does not choose one hack: $(cat "$HOME/.xscreensaver")"
link=$XDG_DATA_HOME/glimmora/quilme
[ "$(readlink "$link")" = "$prog/Quilme" ] || fail "the hack's link points at '$(readlink "$link")'"
grep -q "\"Quilme\"  $link --root" "$HOME/.xscreensaver" || fail "the hack's entry is not the link: $(cat "$HOME/.xscreensaver")"
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=
pass

# ---- 2. XScreenSaver runs the hack: the slideshow full screen
phase="xscreensaver -activate"
as_user xscreensaver -no-splash -verbose >"$work/xscreensaver.log" 2>&1 &
other_pid=$!
wait_until 20 as_user xscreensaver-command -version >/dev/null 2>&1 || fail "the XScreenSaver daemon does not answer"
as_user xscreensaver-command -activate >>"$work/xscreensaver.log" 2>&1 || fail "xscreensaver-command -activate failed"
red_screen() { window_shot root screen && near "$(colour_at "$work/screen.png" 640 512)" 208 32 32; }
wait_until 30 red_screen || fail "the slideshow's first picture does not fill the screen"
shot activated
pgrep -f "^$prog/Reelvane .*Holiday.SHW S --window-id 0x" >/dev/null || fail "the player does not draw into XScreenSaver's window"
[ "$(private_pictures)" -ge 1 ] || fail "the player has no private folder of pictures"
pass

phase="xscreensaver -deactivate"
as_user xscreensaver-command -deactivate >>"$work/xscreensaver.log" 2>&1 || fail "xscreensaver-command -deactivate failed"
wait_until 5 none_running || fail "the hack or its player outlived the deactivation: $(pgrep -af "^$prog/")"
[ "$(private_pictures)" = 0 ] || fail "extracted pictures are left: $(find "$XDG_RUNTIME_DIR/orvan")"
as_user xscreensaver-command -exit >/dev/null 2>&1
wait "$other_pid" 2>/dev/null
other_pid=
pass

# ---- 4. the settings window's preview: --root --window-id ID
phase="preview into a window"
xlogo -geometry 400x300+100+100 >"$work/xlogo.log" 2>&1 &
host_pid=$!
wait_until 10 sh -c "xdotool search --onlyvisible --class xlogo >/dev/null 2>&1" || fail "no window to draw into"
host=$(xdotool search --onlyvisible --class xlogo | head -n 1)
(cd "$work" && exec "${as_user_prefix[@]}" "$prog/Quilme" --root --window-id "$(printf '0x%x' "$host")") >"$work/preview.log" 2>&1 &
app_pid=$!
wait_until 30 centre_is "$host" 208 32 32 || fail "the preview window does not show the slideshow"
window_shot "$host" preview && cp "$work/preview.png" "$artifacts/e2e-xscreensaver-preview.png"
kill "$host_pid"
wait "$host_pid" 2>/dev/null
wait_until 10 none_running || fail "the preview outlived its window: $(pgrep -af "^$prog/")"
wait "$app_pid" 2>/dev/null
app_pid=
[ "$(private_pictures)" = 0 ] || fail "extracted pictures are left after the preview"
pass

# ---- 5. the window through XSCREENSAVER_WINDOW, ended with SIGTERM
phase="XSCREENSAVER_WINDOW"
xlogo -geometry 320x240+600+100 >"$work/xlogo2.log" 2>&1 &
host_pid=$!
wait_until 10 sh -c "xdotool search --onlyvisible --class xlogo >/dev/null 2>&1" || fail "no window to draw into"
host=$(xdotool search --onlyvisible --class xlogo | head -n 1)
(cd "$work" && XSCREENSAVER_WINDOW=$host exec "${as_user_prefix[@]}" "$prog/Quilme" --root) >"$work/hosted.log" 2>&1 &
app_pid=$!
wait_until 30 centre_is "$host" 208 32 32 || fail "the window named by XSCREENSAVER_WINDOW does not show the slideshow"
kill -TERM "$(pgrep -f "^$prog/Quilme" | head -n 1)"
wait_until 3 none_running || fail "SIGTERM left a process: $(pgrep -af "^$prog/")"
wait "$app_pid" 2>/dev/null
app_pid=
[ "$(private_pictures)" = 0 ] || fail "extracted pictures are left after SIGTERM"
pass

# ---- 6. an unreadable slideshow: the photo show instead, no message box
phase="unreadable slideshow"
head -c 1000 /dev/urandom >"$work/shows/Holiday.SHW"
(cd "$work" && XSCREENSAVER_WINDOW=$host exec "${as_user_prefix[@]}" "$prog/Quilme" --root) >"$work/unreadable.log" 2>&1 &
app_pid=$!
wait_until 20 sh -c "! pgrep -f '^$prog/Reelvane' >/dev/null" || fail "the player stays on an unreadable slideshow"
# The photo show (no photos listed: its logo on black) draws into the window; nothing else shows.
photo_show() { window_shot "$host" unreadable && near "$(colour_at "$work/unreadable.png" 4 4)" 0 0 0 && running Quilme; }
wait_until 20 photo_show || fail "the hack did not go on with the photo show (its black) in the window"
[ -z "$(xdotool search --onlyvisible --name '^Reelvane$' 2>/dev/null)" ] || fail "a message box came up"
cp "$work/unreadable.png" "$artifacts/e2e-xscreensaver-unreadable.png" 2>/dev/null
kill "$host_pid"
wait "$host_pid" 2>/dev/null
wait_until 10 none_running || fail "the photo show outlived its window"
wait "$app_pid" 2>/dev/null
app_pid=
pass

echo "PASS: the screensaver under XScreenSaver"
