#!/usr/bin/env bash
# Installing from the medium and removing again, as a user does, on its own X server (Xvfb)
# under a real window manager (openbox), driven with the keyboard through xdotool:
#   1. scripts/make-medium makes the medium from this build;
#   2. installer, started in the medium: the background, the directory page (a folder typed),
#      the product page, the progress and the end page, closed without starting the program;
#      the files, the product key, the Desktop Entries and the uninstall entry are checked;
#   3. the editor started from its desktop Desktop Entry's Exec line shows its main window with
#      the tip of the day above it (a fresh installation); Escape closes the tip, Ctrl+Q ends
#      the editor, which keeps the tip on for the next start;
#   4. the second run of installer asks whether to install again; No ends it;
#   5. the user keeps files of their own in the installation folder (at the top and in a
#      sub-folder); Uninstall (started as the menu does) copies itself out of the installation
#      and asks; Uninstall, No for the albums, OK: only the albums and the user's files are left.
# Every phase must pass; a missing tool is a failure, never a skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xsession.sh"
if [ $# -ne 3 ]; then
  echo "usage: $0 SOURCE_DIR BUILD_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
source=$1 build=$2 artifacts=$3

e2e_begin e2e-install Xvfb openbox xdotool xwininfo xdpyinfo xprop import pgrep


start_editor() { # log name
  start_app "$prog" "$1" Glimmora
}

start_x_session || fail "no X server with openbox after 3 attempts"
pass

cli=$build/src/cli/glimmora-cli
[ -x "$cli" ] || fail "glimmora-cli is not built in $build"
windows_named() { # title: the ids of the viewable windows with exactly that title
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null
}
# A visible window of that title other than the ones given.
new_window() { # title id...
  local title=$1 id
  shift
  for id in $(windows_named "$title"); do
    case " $* " in *" $id "*) ;; *) echo "$id"; return 0 ;; esac
  done
  return 1
}
has_new_window() { [ -n "$(new_window "$@")" ]; }

# ---- 1. the medium
phase="medium"
medium="$work/Medium"
"$source/scripts/make-medium" "$medium" "$build" >"$work/medium.log" 2>&1 || fail "scripts/make-medium failed"
[ -x "$medium/installer" ] && [ -f "$medium/Install.ini" ] || fail "the medium lacks installer or Install.ini"
pass

# ---- 2. installing with the keyboard
phase="install"
start_installer() { # log name
  start_app "$medium" "$1" installer
}
# The user's XScreenSaver settings, which the installation lists the screensaver in.
printf 'mode:\t\trandom\nprograms:\t\\\n\t\tmaze -root \\n\\\n\n' >"$HOME/.xscreensaver"
start_installer installer
wait_until 30 has_window "Installation Glimmora" || fail "the background window did not appear"
wait_until 30 has_window "Installation" || fail "the directory page did not appear"
dirpage=$(visible_window "Installation")
focus_window "$dirpage" || fail "the directory page does not get the keyboard"
shot directory-page
target="$HOME/Programs/orvan software/glimmora"
key ctrl+a
xdotool type --delay 10 "$target"
key Return
wait_until 20 has_new_window "Installation" "$dirpage" || fail "Next did not show the product page"
product=$(new_window "Installation" "$dirpage")
focus_window "$product" || fail "the product page does not get the keyboard"
shot product-page
key Return
wait_until 120 has_new_window "Installation" "$dirpage" "$product" || fail "the end page did not appear"
endpage=$(new_window "Installation" "$dirpage" "$product")
focus_window "$endpage" || fail "the end page does not get the keyboard"
shot end-page
# Close, not Start program: the editor is started from its Desktop Entry below.
key Tab
key space
wait_for_end 20 || fail "the installer still runs after Close"
[ "$status" = 0 ] || fail "the installer ended with status $status"
dir="$HOME/Programs/Orvan Software/Glimmora"
for file in Glimmora PhotoHelp.html startup.ini splash.svg Album.avq Uninstall Uninstall.ini; do
  [ -e "$dir/$file" ] || fail "$dir/$file was not installed"
done
[ -x "$dir/Glimmora" ] || fail "the editor is not executable"
ls "$dir"/Albums/*/*.jpg >/dev/null 2>&1 || fail "the album Example was not installed"
[ "$("$cli" productkey read Glimmora 2>/dev/null)" = "$dir/" ] || fail "the product key does not name $dir/"
grep -qF "$dir/Uninstall Glimmora" "$ORVAN_ROOT/registry/HKEY_LOCAL_MACHINE.reg" || fail "no uninstall entry"
desktop_entry="$HOME/Desktop/Glimmora.desktop"
[ -f "$desktop_entry" ] || fail "no Desktop Entry on the desktop"
menu="$HOME/.local/share/applications/Orvan software/Glimmora"
for entry in Glimmora PhotoHelp Uninstall; do
  [ -f "$menu/$entry.desktop" ] || fail "no $entry entry in the menu group"
done
player="$HOME/Programs/Orvan Software/Reelvane"
has_player=
if [ -x "$medium/DATA/PLAYER/Reelvane" ]; then
  has_player=1
  for file in Reelvane Uninstall Uninstall.ini; do
    [ -e "$player/$file" ] || fail "$player/$file was not installed"
  done
  [ "$("$cli" productkey read Reelvane 2>/dev/null)" = "$player/" ] || fail "the player's product key does not name $player/"
  # The hive escapes quotes: @="\"<player>\" \"%1\"".
  grep -qF "@=\"\\\"$player/Reelvane\\\" \\\"%1\\\"\"" "$ORVAN_ROOT/registry/HKEY_CLASSES_ROOT.reg" ||
    fail "the slideshow type does not open with the player"
  [ -f "$HOME/.local/share/applications/Orvan software/Reelvane/Reelvane.desktop" ] || fail "no player entry in the menu"
fi
if [ -x "$medium/DATA/DATA/Quilme" ] && command -v xscreensaver >/dev/null; then
  hack=$XDG_DATA_HOME/glimmora/quilme
  [ "$(readlink "$hack")" = "$("$cli" productkey read Glimmora 2>/dev/null)Quilme" ] ||
    fail "the screensaver's link points at '$(readlink "$hack")'"
  grep -qF "\"Quilme\"  $hack --root" "$HOME/.xscreensaver" || fail "XScreenSaver does not list the screensaver: $(cat "$HOME/.xscreensaver")"
  grep -q $'^mode:\t\trandom$' "$HOME/.xscreensaver" || fail "the installation changed the user's XScreenSaver mode"
  grep -q 'maze -root' "$HOME/.xscreensaver" || fail "the installation dropped the user's hacks"
fi
pass

# ---- 3. the editor from its Desktop Entry
phase="editor from the desktop"
exec_line=$(sed -n 's/^Exec=//p' "$desktop_entry" | head -n 1)
path_line=$(sed -n 's/^Path=//p' "$desktop_entry" | head -n 1)
# One quoted program without escapes (the path holds none): the quotes are the entry's.
program=${exec_line#\"}
program=${program%\"}
[ "$program" = "$dir/Glimmora" ] || fail "the Exec line names $exec_line"
[ "$path_line" = "$dir" ] || [ "$path_line" = "$dir/" ] || fail "the Path line names $path_line"
(cd "$path_line" && exec "$program") >"$work/editor.log" 2>&1 &
app_pid=$!
wait_until 40 has_window "Glimmora v1.6" || fail "the editor's main window did not appear"
main=$(visible_window "Glimmora v1.6")
# A fresh installation shows the tip of the day at the first start; it holds the keyboard.
wait_until 30 has_window "Tip!" || fail "no tip of the day at the first start"
has_window "Error message" && fail "the editor says it is not installed"
tip=$(visible_window "Tip!")
focus_window "$tip" || fail "the tip does not get the keyboard"
shot tip
key Escape
wait_until 20 no_window "Tip!" || fail "Escape did not close the tip"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
shot editor
key ctrl+q
wait_for_end 30 || fail "the editor still runs after Ctrl+Q"
[ "$status" = 0 ] || fail "the editor ended with status $status"
# The box was left unticked: the tip shows again at the next start.
grep -q '^ShowTip=1' "$dir/Vimo.ini" 2>/dev/null || fail "the editor did not keep the tip on in Vimo.ini"
pass

# ---- 4. a second run asks whether to install again
phase="second run"
start_installer installer-again
wait_until 30 has_window "Confirm" || fail "no question about the installed product"
question=$(visible_window "Confirm")
focus_window "$question" || fail "the question does not get the keyboard"
shot already-installed
key n
wait_for_end 20 || fail "the installer still runs after No"
pass

# ---- 5. removing, keeping the albums and the user's own files
phase="uninstall"
[ -f "$dir/Uninstall.lst" ] || fail "the installation keeps no list of what was copied"
grep -qxF Glimmora "$dir/Uninstall.lst" || fail "the list does not name the program"
mine=("My notes.txt" "Letters/To Anna.txt")
for file in "${mine[@]}"; do
  mkdir -p "$(dirname "$dir/$file")"
  printf 'mine: %s\n' "$file" >"$dir/$file"
done
(cd "$dir" && exec ./Uninstall) >"$work/uninstall-first.log" 2>&1 &
first=$!
wait_until 30 has_window "Remove Glimmora" || fail "the uninstaller's window did not appear"
kill -0 "$first" 2>/dev/null && wait "$first"
second="$XDG_RUNTIME_DIR/orvan/OrvanUninstall/Uninstall"
[ -x "$second" ] || fail "the second stage does not run from $second"
window=$(visible_window "Remove Glimmora")
focus_window "$window" || fail "the uninstaller does not get the keyboard"
shot uninstall
key shift+Tab # from Cancel (the default) to Uninstall
key space
wait_until 20 has_window "Confirm" || fail "no question about the albums"
shot albums-question
key n
wait_until 60 has_window "Information" || fail "no message at the end"
shot removed
key Return
second_stage_ended() { # no process runs the second stage's copy
  local pid
  for pid in $(pgrep -x Uninstall); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$second" ] && return 1
  done
  return 0
}
wait_until 20 second_stage_ended || fail "the uninstaller still runs"
for file in "${mine[@]}"; do
  [ "$(cat "$dir/$file" 2>/dev/null)" = "mine: $file" ] || fail "the user's $file did not survive"
done
[ -f "$dir/Album.avq" ] || fail "the kept albums lost their index"
# Nothing else: the albums, their index and the user's files (with their folder).
others=$(cd "$dir" && find . -mindepth 1 ! -path './Albums' ! -path './Albums/*' ! -path ./Album.avq \
  ! -path './My notes.txt' ! -path ./Letters ! -path './Letters/To Anna.txt' | sort | tr '\n' ' ')
[ -z "$others" ] || fail "left in the installation folder: $others"
"$cli" album --program-dir "$dir" list 2>/dev/null | grep -q $'\tAlbum1$' || fail "the kept index does not list the kept album"
ls "$dir"/Albums/*/*.jpg >/dev/null 2>&1 || fail "the albums were not kept"
[ -e "$desktop_entry" ] && fail "the desktop entry is left"
[ -e "$menu" ] && fail "the menu group is left"
"$cli" productkey read Glimmora >/dev/null 2>&1 && fail "the product key is left"
grep -qF "Uninstall Glimmora" "$ORVAN_ROOT/registry/HKEY_LOCAL_MACHINE.reg" && fail "the uninstall entry is left"
grep -q 'Quilme' "$HOME/.xscreensaver" && fail "XScreenSaver still lists the removed screensaver"
grep -q 'maze -root' "$HOME/.xscreensaver" || fail "the removal dropped the user's hacks"
[ -L "$XDG_DATA_HOME/glimmora/quilme" ] && fail "the screensaver's link is left"
pass

# ---- 6. removing the player: it has no albums to ask about
if [ -n "$has_player" ]; then
  phase="uninstall the player"
  (cd "$player" && exec ./Uninstall) >"$work/uninstall-player.log" 2>&1 &
  first=$!
  wait_until 30 has_window "Remove Reelvane" || fail "the player's uninstaller did not appear"
  kill -0 "$first" 2>/dev/null && wait "$first"
  window=$(visible_window "Remove Reelvane")
  focus_window "$window" || fail "the uninstaller does not get the keyboard"
  shot uninstall-player
  key shift+Tab # from Cancel to Uninstall (the albums box is hidden)
  key space
  wait_until 60 has_window "Information" || fail "no message at the end (or a question about albums)"
  key Return
  wait_until 20 second_stage_ended || fail "the uninstaller still runs"
  [ -e "$player" ] && fail "the player's folder is left: $(find "$player" | tr '\n' ' ')"
  [ -d "$HOME/Programs/Orvan Software" ] || fail "the maker folder went while the albums are in it"
  "$cli" productkey read Reelvane >/dev/null 2>&1 && fail "the player's product key is left"
  pass
fi

echo "end-to-end installation passed; screenshots in $artifacts"
