#!/usr/bin/env bash
# scripts/stage makes the suite's own folders as an installation makes them: the album index with
# the example album and that album's folder spelled as the index spells it (Album1), the
# slideshow folder; a folder that exists in another letter case is used, never doubled.
#   stage_folders.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=${1:?source folder}
build=${2:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cli() { "$1/glimmora-cli" album --program-dir "$1" list; }

fresh="$work/fresh"
"$source_dir/scripts/stage" "$build" "$fresh" glimmora-cli >/dev/null || fail "scripts/stage failed"
[ "$(cli "$fresh")" = $'Example\tAlbum1' ] || fail "the index lists: $(cli "$fresh")"
[ -d "$fresh/Albums/Album1" ] || fail "no folder Albums/Album1"
[ -d "$fresh/SlideShow" ] || fail "no folder SlideShow"
[ "$(ls "$fresh/Albums")" = "Album1" ] || fail "Albums holds: $(ls "$fresh/Albums")"

# An older staging made albums/album1: it is the example album's folder, and no second one comes.
old="$work/old"
mkdir -p "$old/albums/album1" "$old/slideshow"
"$source_dir/scripts/stage" "$build" "$old" glimmora-cli >/dev/null || fail "scripts/stage failed again"
[ "$(ls "$old")" = "$(printf '%s\n' Album.avq PhotoHelp.html albums glimmora-cli slideshow splash.svg startup.ini)" ] ||
  fail "the program folder holds: $(ls "$old" | tr '\n' ' ')"
[ "$(ls "$old/albums")" = "album1" ] || fail "albums holds: $(ls "$old/albums")"
echo "stage folders: ok"
