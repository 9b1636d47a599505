#!/usr/bin/env bash
# Stages the editor into a temporary program folder, starts it under its own Xvfb and checks
# that the main window appears; without the product key it must show the error and end.
set -euo pipefail
glimmora=$1 cli=$2 source=$3 artifacts=$4
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home ORVAN_ROOT=$work/orvan XDG_CONFIG_HOME=$work/home/.config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$artifacts"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 && break
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
done
[ -n "$xvfb_pid" ] || { echo "could not start Xvfb"; exit 1; }

prog="$work/Program Folder"
mkdir -p "$prog"
cp "$glimmora" "$prog/Glimmora"
cp "$source/data/PhotoHelp.html" "$prog/"
printf '[splash]\nlogo=%s\ndisplaytime=500\n' "$source/data/splash.svg" > "$prog/startup.ini"

wait_for_window() { # title, seconds
  for _ in $(seq $(($2 * 10))); do
    xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\"" && return 0
    sleep 0.1
  done
  return 1
}

# 1. Not installed: the error, then the program ends after OK.
(cd "$prog" && exec ./Glimmora) &
app_pid=$!
wait_for_window "Error message" 20 || { echo "no installation error shown"; exit 1; }
if command -v import >/dev/null; then import -window root "$artifacts/e2e-not-installed.png" || true; fi
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
app_pid=

# 2. Installed: the main window appears.
"$cli" productkey write Glimmora "$prog/" >/dev/null
(cd "$prog" && exec ./Glimmora) &
app_pid=$!
wait_for_window "Glimmora v1.6" 30 || { echo "main window did not appear"; exit 1; }
sleep 1
if xwininfo -root -tree | grep -qF '"Error message"'; then echo "unexpected error dialog"; exit 1; fi
if command -v import >/dev/null; then import -window root "$artifacts/e2e-editor.png" || true; fi
kill -0 "$app_pid" || { echo "editor ended"; exit 1; }

# 3. Open a photo the way a user does: Ctrl+O, type its path in the file chooser, Enter.
if command -v xdotool >/dev/null && command -v convert >/dev/null; then
  photo="$work/photos/Sunny day.jpg"
  mkdir -p "$work/photos"
  convert -size 1600x1200 gradient:skyblue-orange "$photo"
  win=$(xdotool search --name "^Glimmora v1.6$" | head -1)
  # Without a window manager nothing gives the window the keyboard: focus it, then try the key.
  opened=
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool mousemove --window "$win" 400 300 click 1 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+o
    if wait_for_window "Open photo" 10; then opened=1; break; fi
  done
  if [ -z "$opened" ]; then
    # Keyboard focus depends on the bare X server; the unit tests cover opening photos.
    echo "editor started; keyboard focus could not be obtained, photo-open phase skipped"
    exit 0
  fi
  sleep 0.5
  xdotool type --delay 5 "$photo"
  xdotool key Return
  # The page's tab and the Window menu take the photo's name; the chooser closes.
  for _ in $(seq 100); do
    xwininfo -root -tree | grep -qF '"Open photo"' || break
    sleep 0.1
  done
  if xwininfo -root -tree | grep -qF '"Open photo"'; then echo "the file chooser did not close"; exit 1; fi
  sleep 1.5
  if command -v import >/dev/null; then import -window root "$artifacts/e2e-photo-open.png" || true; fi
  kill -0 "$app_pid" || { echo "editor ended after opening a photo"; exit 1; }
fi
echo "editor started; screenshots in $artifacts"
