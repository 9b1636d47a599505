#!/usr/bin/env bash
# The Debian package: built by scripts/package from this build, installed with dpkg into a
# throwaway root made for the test (under fakeroot when not run as root), used by a user with
# a home of their own, then removed and purged. Checks:
#   - the package holds the programs, the command line, help, pictures, the .desktop files and
#     icons, and every dependency it names is satisfied on this system (apt-get --simulate);
#   - installed, the launcher makes the user's own folder (settings, the album Example, the
#     product key in the user's registry) and the editor starts and keeps running;
#   - the player, started through the launcher and directly, keeps its settings in the user's
#     folder, never in the package's, and finds its help there;
#   - removed, nothing of the package is left in the root, and the user's folder stays.
# A missing tool or a failed check fails the test.
set -uo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 SOURCE_DIR BUILD_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
source=$1 build=$2 artifacts=$3
for tool in dpkg dpkg-deb dpkg-shlibdeps apt-get; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done
as_root=()
if [ "$(id -u)" != 0 ]; then
  command -v fakeroot >/dev/null || { echo "FAIL: fakeroot is missing (needed when not root)" >&2; exit 1; }
  as_root=(fakeroot)
fi

work=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT HUP
phase="package"
fail() {
  echo "FAIL in phase '$phase': $*" >&2
  for log in "$work"/*.log; do
    [ -s "$log" ] || continue
    mkdir -p "$artifacts" && cp "$log" "$artifacts/deb-$(basename "$log")"
    echo "--- last lines of $(basename "$log")" >&2
    tail -n 20 "$log" >&2
  done
  exit 1
}
pass() { echo "ok: $phase"; }

# ---- the package
"$source/scripts/package" "$work/out" "$build" >"$work/package.log" 2>&1 || fail "scripts/package failed"
deb=$(ls "$work"/out/glimmora_*_"$(dpkg --print-architecture)".deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no glimmora_<version>_<arch>.deb"
dpkg-deb -c "$deb" >"$work/contents.log" || fail "dpkg-deb cannot list the package"
for path in ./usr/lib/glimmora/Glimmora ./usr/lib/glimmora/installer ./usr/lib/glimmora/Uninstall \
  ./usr/lib/glimmora/glimmora-cli ./usr/lib/glimmora/launch ./usr/bin/glimmora ./usr/bin/glimmora-cli \
  ./usr/share/glimmora/PhotoHelp.html ./usr/share/glimmora/splash.svg ./usr/share/glimmora/Album.avq \
  ./usr/share/applications/glimmora.desktop ./usr/share/icons/hicolor/128x128/apps/glimmora.png \
  ./usr/share/doc/glimmora/copyright; do
  grep -q " $path\( \|$\)" "$work/contents.log" || fail "the package lacks $path"
done
if [ -x "$build/apps/Reelvane/Reelvane" ]; then
  for path in ./usr/lib/glimmora/Reelvane ./usr/bin/reelvane ./usr/share/applications/reelvane.desktop \
    ./usr/share/mime/packages/glimmora-shw.xml ./usr/share/glimmora/DiaHelp.html; do
    grep -q " $path\( \|$\)" "$work/contents.log" || fail "the package lacks $path"
  done
fi
if [ -x "$build/apps/Quilme/Quilme" ]; then
  for path in ./usr/bin/quilme ./usr/libexec/xscreensaver/quilme ./usr/share/xscreensaver/config/quilme.xml \
    ./usr/share/applications/screensavers/glimmora-quilme.desktop; do
    grep -q " $path\( \|$\)" "$work/contents.log" || fail "the package lacks $path"
  done
fi
# Every dependency is met here: apt installs the package alone.
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || fail "apt-get cannot resolve the dependencies"
installs=$(grep -c '^Inst ' "$work/apt.log")
grep -q '^Inst glimmora ' "$work/apt.log" && [ "$installs" = 1 ] || fail "apt-get would install more than the package: $(grep '^Inst ' "$work/apt.log" | tr '\n' ' ')"
pass

# ---- installed into a throwaway root
phase="install"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" "$root/var/log"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg_root() { "${as_root[@]}" dpkg --root="$root" --log="$root/var/log/dpkg.log" "$@"; }
# The libraries it depends on are this system's (checked above), not the empty root's.
dpkg_root --force-depends -i "$deb" >"$work/dpkg-install.log" 2>&1 || fail "dpkg -i failed"
dpkg_root -s glimmora 2>/dev/null | grep -q '^Status: install ok installed' || fail "dpkg does not list the package as installed"
[ -x "$root/usr/lib/glimmora/Glimmora" ] || fail "the editor is not installed"
pass

# ---- a user starts the editor
phase="first start"
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$work/runtime ORVAN_ROOT=$home/.config/orvan QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset DISPLAY WAYLAND_DISPLAY
folder=$home/.local/share/glimmora/Glimmora
"$root/usr/bin/glimmora" >"$work/editor.log" 2>&1 &
app_pid=$!
for _ in $(seq 1 50); do
  [ -f "$folder/Album.avq" ] && "$root/usr/bin/glimmora-cli" productkey read Glimmora >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 3
kill -0 "$app_pid" 2>/dev/null || fail "the editor ended at once"
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=
[ "$("$root/usr/bin/glimmora-cli" productkey read Glimmora 2>/dev/null)" = "$folder/" ] ||
  fail "the product key does not name the user's folder"
[ -L "$folder/PhotoHelp.html" ] && [ -f "$folder/PhotoHelp.html" ] || fail "the help is not linked into the user's folder"
grep -q "logo=.*splash.svg" "$folder/startup.ini" || fail "no startup.ini"
"$root/usr/bin/glimmora-cli" album --program-dir "$folder" list >"$work/albums.log" 2>&1 || fail "the albums cannot be listed"
grep -q '^Example' "$work/albums.log" || fail "the album Example is missing"
ls "$folder"/Albums/*/*.jpg >/dev/null 2>&1 || fail "the album Example has no photos"
# A photo of the user's own, which must survive the removal.
cp "$(ls "$folder"/Albums/*/*.jpg | head -n 1)" "$folder/Albums/My own photo.jpg"
pass

# ---- the player keeps its settings in the user's folder, started by the launcher or, as the
# screensaver and the desktop's file type start it, directly; its help is there
if [ -x "$root/usr/lib/glimmora/Reelvane" ]; then
  phase="player settings"
  player_folder=$home/.local/share/glimmora/Reelvane
  for start in "$root/usr/bin/reelvane" "$root/usr/lib/glimmora/Reelvane"; do
    rm -f "$XDG_DATA_HOME/applications/orvan-Reelvane.desktop" "$player_folder/DiaVimo.ini"
    "$start" >"$work/player.log" 2>&1 &
    app_pid=$!
    # Started without a slideshow, it registers the .SHW type once its window is up.
    for _ in $(seq 1 100); do
      [ -f "$XDG_DATA_HOME/applications/orvan-Reelvane.desktop" ] && break
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null || fail "the player ended at once ($start)"
    # Ended as the session ends it: the window closes and writes its settings.
    kill -TERM "$app_pid"
    wait "$app_pid" 2>/dev/null
    app_pid=
    [ -f "$player_folder/DiaVimo.ini" ] || fail "the player kept no settings in the user's folder ($start)"
    [ -e "$root/usr/lib/glimmora/DiaVimo.ini" ] && fail "the player wrote its settings into the package's folder ($start)"
  done
  [ -L "$player_folder/DiaHelp.html" ] && [ -f "$player_folder/DiaHelp.html" ] || fail "the player's help is not linked into the user's folder"
  pass
fi

# ---- removed and purged
phase="remove"
dpkg_root -r glimmora >"$work/dpkg-remove.log" 2>&1 || fail "dpkg -r failed"
dpkg_root -P glimmora >>"$work/dpkg-remove.log" 2>&1 || fail "dpkg -P failed"
dpkg_root -s glimmora >/dev/null 2>&1 && fail "the package is still known to dpkg"
left=$(cd "$root" && find . -path ./var -prune -o ! -type d -print)
[ -z "$left" ] || fail "files of the package are left: $left"
[ -f "$folder/Albums/My own photo.jpg" ] || fail "the user's photo went with the package"
[ -f "$folder/Album.avq" ] || fail "the user's album index went with the package"
pass
echo "package test passed"
