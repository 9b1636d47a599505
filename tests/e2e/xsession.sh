# Shared by the end-to-end scripts (sourced): bounded waits, an X server of its own (Xvfb)
# with a real window manager (openbox), so focus and stacking behave as on a desktop, and
# windows found by title and given the keyboard.
# The sourcing script starts with e2e_begin (below), which makes $work (a private folder) and
# the clean-up that ends the globals xvfb_pid and wm_pid.

# Waits until Condition (a command) succeeds, polling every 0.2 s for at most Seconds.
wait_until() { # seconds command...
  local tries=$(($1 * 5))
  shift
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.2
    tries=$((tries - 1))
  done
  return 1
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
alive() { kill -0 "$1" 2>/dev/null; }
start_display() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${e2e_screen:-1280x1024x24}" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until 10 test -s "$work/display" || return 1
  export DISPLAY=":$(head -n 1 "$work/display")"
  wait_until 10 xdpyinfo >/dev/null 2>&1 && alive "$xvfb_pid" || return 1
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_until 15 wm_running && alive "$wm_pid" && alive "$xvfb_pid"
}
stop_display() {
  for pid in "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  wm_pid= xvfb_pid=
}
# The X server picks a free display itself; servers started at the same moment by other runs
# can still race for one, so a failed start is tried again. False after three failures.
start_x_session() {
  local attempt
  for attempt in 1 2 3; do
    start_display && return 0
    stop_display
    sleep "$attempt"
  done
  return 1
}

# Windows by their exact title, and the keyboard.
visible_window() { # title: the id of a viewable window with exactly that title
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
has_window() { [ -n "$(visible_window "$1")" ]; }
no_window() { [ -z "$(visible_window "$1")" ]; }
# Brings the window forward through the window manager and checks it holds the keyboard.
focus_window() { # id
  timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1
  wait_until 5 sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = '$1' ]"
}
# The same for the window of that title, looked up again at each try (a window just shown
# may still be mapped again by the window manager); at most Seconds in all. Its id goes to
# $focused.
focus_titled() { # seconds title
  local tries=$(($1 * 5)) id
  focused=
  while [ "$tries" -gt 0 ]; do
    id=$(visible_window "$2")
    if [ -n "$id" ]; then
      timeout 3 xdotool windowactivate --sync "$id" >/dev/null 2>&1
      if [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ]; then
        focused=$id
        return 0
      fi
    fi
    sleep 0.2
    tries=$((tries - 1))
  done
  return 1
}

# The common frame of a script: e2e_begin PREFIX TOOL... checks that every tool is there (a
# missing one is a failure, never a skip), makes the private folder $work and $artifacts, and
# sets the clean-up that ends the processes in app_pid, other_pid, wm_pid and xvfb_pid, runs the
# script's own e2e_cleanup_extra when it has one, and removes $work. Screenshots and, on a
# failure, the logs of $work go to $artifacts as PREFIX-<name>. The script keeps $phase current.
e2e_begin() { # prefix tool...
  e2e_prefix=$1
  shift
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "FAIL: $tool is missing (scripts/deps installs it)" >&2
      exit 1
    fi
  done
  work=$(mktemp -d)
  xvfb_pid= wm_pid= app_pid= other_pid=
  trap e2e_cleanup EXIT
  trap 'exit 1' TERM INT HUP
  mkdir -p "$artifacts"
  phase="set-up"
  # A home, settings, data, cache and runtime folder of the run's own, on X.
  export HOME=$work/home ORVAN_ROOT=$work/orvan XDG_CONFIG_HOME=$work/home/.config
  export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/home/.cache
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY SESSION_MANAGER XDG_CURRENT_DESKTOP
  export QT_QPA_PLATFORM=xcb
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
}
e2e_cleanup() {
  local pid
  for pid in "$app_pid" "$other_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  for pid in "$app_pid" "$other_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null
  done
  if declare -F e2e_cleanup_extra >/dev/null; then e2e_cleanup_extra; fi
  rm -rf "$work"
}
shot() { # name [window]: a screenshot (of the whole screen unless a window is named)
  import -window "${2:-root}" "$artifacts/$e2e_prefix-$1.png" 2>/dev/null
}
fail() {
  echo "FAIL in phase '$phase': $*" >&2
  shot "failed" || true
  local log
  for log in "$work"/*.log; do
    [ -s "$log" ] || continue
    cp "$log" "$artifacts/$e2e_prefix-$(basename "$log")"
    echo "--- last lines of $(basename "$log")" >&2
    tail -n 20 "$log" >&2
  done
  exit 1
}
pass() { echo "ok: $phase"; }
key() { xdotool key --clearmodifiers "$@"; }

# The program under test, started in the background from its folder, its output in
# $work/Log.log: its id in $app_pid.
start_app() { # folder log program [arguments...]
  (cd "$1" && exec "./$3" "${@:4}") >"$work/$2.log" 2>&1 &
  app_pid=$!
}
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# Waits at most Seconds for it to end; its exit status goes to $status.
wait_for_end() { # seconds
  wait_until "$1" app_ended || return 1
  wait "$app_pid"
  status=$?
  app_pid=
}
# Waits for the window, brings it forward and answers its id in $win.
window_up() { # title
  wait_until 30 has_window "$1" || fail "no window \"$1\""
  # Looked up and activated again at each try: a window just shown may still be mapped again
  # or placed by the window manager.
  focus_titled 20 "$1" || fail "the window \"$1\" does not get the keyboard"
  win=$focused
}

# The editor staged as an installation leaves it: the program folder $prog ("Program Folder"
# in $work) with the editor ($glimmora) and its help (from $source), settings (Vimo.ini)
# without the tip of the day, and the product key (written with $cli). --splash[=MS] adds a
# startup.ini showing the splash for MS (500) milliseconds; --no-key leaves the key out.
stage_editor() { # [--splash[=MS]] [--no-key]
  local splash= key=1 option
  for option in "$@"; do
    case $option in
      --splash) splash=500 ;;
      --splash=*) splash=${option#--splash=} ;;
      --no-key) key= ;;
      *) fail "stage_editor: unknown option $option" ;;
    esac
  done
  prog="$work/Program Folder"
  mkdir -p "$prog"
  cp "$glimmora" "$prog/Glimmora" || fail "cannot stage $glimmora"
  cp "$source/data/PhotoHelp.html" "$prog/" || fail "cannot stage the help"
  [ -z "$splash" ] ||
    printf '[splash]\nlogo=%s\ndisplaytime=%s\n' "$source/data/splash.svg" "$splash" >"$prog/startup.ini"
  # No tip of the day: the runs drive the main window from its first moment.
  printf '[Startup]\nShowTip=0\n' >"$prog/Vimo.ini"
  [ -z "$key" ] || "$cli" productkey write Glimmora "$prog/" >"$work/cli.log" 2>&1 ||
    fail "glimmora-cli productkey write failed"
}
# A photo of one colour: JPEG of quality 95, 800 x 600 unless a size is given.
stage_photo() { # file colour [WxH]
  mkdir -p "$(dirname "$1")"
  convert -size "${3:-800x600}" xc:"$2" -quality 95 "$1" || fail "cannot make the test photo $1"
}

# The program's visible windows (pop-up menus included), and a menu opened from the keyboard.
app_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }
more_windows_than() { [ "$(app_windows)" -gt "$1" ]; }
open_menu() { # alt+letter: waits until a new window (the menu) shows
  local before
  before=$(app_windows)
  key "$1"
  wait_until 10 more_windows_than "$before"
}

# ---- pictures of windows (ImageMagick)
# A window's picture into $work/Name.png.
window_shot() { # id name
  import -window "$1" "$work/$2.png" 2>>"$work/import.log"
}
colour_at() { # picture x y: the colour of its pixel as "r,g,b"
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
near() { # "r,g,b" r g b: within 40 in every channel
  local IFS=, c
  read -r -a c <<<"$1"
  [ "${#c[@]}" = 3 ] && [ $((${c[0]} - $2)) -le 40 ] && [ $(($2 - ${c[0]})) -le 40 ] &&
    [ $((${c[1]} - $3)) -le 40 ] && [ $(($3 - ${c[1]})) -le 40 ] &&
    [ $((${c[2]} - $4)) -le 40 ] && [ $(($4 - ${c[2]})) -le 40 ]
}
# How many pixels of a picture have about the colour r g b.
count_colour() { # picture r g b
  convert "$1" -fuzz 12% -fill black +opaque "rgb($2,$3,$4)" -fill white -opaque "rgb($2,$3,$4)" \
    -format "%[fx:int(mean*w*h)]" info: 2>/dev/null
}
# Measures of a saved photo with a balloon on a mid-blue photo; a box is "w h x y".
dark_box() { # picture: the box of its dark pixels (a balloon's outline)
  convert "$1" -colorspace gray -threshold 35% -negate -bordercolor black -border 1 -trim \
    -format "%w %h %[fx:page.x-1] %[fx:page.y-1]" info: 2>/dev/null
}
dark_changes() { # a b out: pixels that differ clearly between A and B and are dark in A, as a mask
  convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 25% \
    \( "$1" -colorspace gray -threshold 35% -negate \) -compose multiply -composite "$3" 2>/dev/null
}
count_white() { convert "$1" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null; }
mask_box() { # mask: the box of its white pixels
  convert "$1" -bordercolor black -border 1 -trim -format "%w %h %[fx:page.x-1] %[fx:page.y-1]" info: 2>/dev/null
}
differs_from() { # a b: more than 20 pixels differ clearly
  local n
  n=$(compare -metric AE -fuzz 25% "$1" "$2" null: 2>&1 | cut -d' ' -f1)
  [ "${n%.*}" -gt 20 ] 2>/dev/null
}
# Whether the middle of the window (a tenth of its height below) shows about that colour.
centre_is() { # window r g b
  window_shot "$1" window || return 1
  local w h
  read -r w h < <(identify -format "%w %h\n" "$work/window.png" 2>>"$work/import.log") || return 1
  near "$(colour_at "$work/window.png" $((w / 2)) $((h / 2 + h / 10)))" "$2" "$3" "$4"
}
