#!/usr/bin/env bash
# scripts/make-medium with every program of the medium built makes a medium holding the player
# and the screensaver; with any one of them not built it fails, names it, and writes nothing.
#   medium_programs.sh SOURCE_DIR Glimmora installer Uninstall glimmora-cli Reelvane Quilme
# (the built executables, in that order)
set -uo pipefail
source=${1:?usage: medium_programs.sh SOURCE_DIR PROGRAM...}
shift
[ $# -eq 6 ] || { echo "medium_programs.sh: six programs expected, got $#" >&2; exit 2; }
names=(Glimmora installer Uninstall glimmora-cli Reelvane Quilme)
executables=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache ORVAN_ROOT=$work/orvan QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$ORVAN_ROOT"

fake_build() { # folder, left-out program (or none): a build folder with the programs as links
  local dir=$1 leave=$2 i
  for i in "${!names[@]}"; do
    [ "${names[i]}" = "$leave" ] && continue
    [ -x "${executables[i]}" ] || { echo "medium_programs.sh: ${executables[i]} is not built" >&2; exit 2; }
    if [ "${names[i]}" = glimmora-cli ]; then
      mkdir -p "$dir/src/cli" && ln -s "${executables[i]}" "$dir/src/cli/glimmora-cli"
    else
      mkdir -p "$dir/apps/${names[i]}" && ln -s "${executables[i]}" "$dir/apps/${names[i]}/${names[i]}"
    fi
  done
}

failures=0
for leave in none Reelvane Quilme installer; do
  build=$work/build-$leave out=$work/medium-$leave
  fake_build "$build" "$leave"
  output=$("$source/scripts/make-medium" "$out" "$build" 2>&1)
  rc=$?
  problem=
  if [ "$leave" = none ]; then
    [ $rc -eq 0 ] || problem="failed with every program built"
    for f in DATA/PLAYER/Reelvane DATA/DATA/Quilme installer DATA/BIN/PROGRAM DATA/UNINSTALL/Uninstall; do
      [ -e "$out/$f" ] || problem="$problem; the medium lacks $f"
    done
    grep -q '^source=.*DATA/PLAYER' "$out/Install.ini" 2>/dev/null || problem="$problem; Install.ini does not install the player"
  else
    [ $rc -ne 0 ] || problem="made a medium without $leave"
    grep -q "$leave is not built" <<<"$output" || problem="$problem; the message does not name $leave"
    [ ! -e "$out" ] || problem="$problem; $out was written"
  fi
  if [ -z "$problem" ]; then
    echo "ok   without $leave (exit $rc)"
  else
    echo "FAIL without $leave: ${problem#; }"
    sed 's/^/     /' <<<"$output"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
