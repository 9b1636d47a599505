#!/usr/bin/env bash
# scripts/bench-smoke against stand-in benches (one per bench/*.cpp) on a stand-in corpus, case
# by case: every bench printing its ratio line passes; a bench reporting a missed target passes
# (the figure is not judged); a bench that crashes, prints no ratio or is not built fails the
# smoke, which names it.
#   bench_smoke.sh SOURCE_DIR
set -uo pipefail
source=${1:?usage: bench_smoke.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=$work/corpus
mkdir -p "$corpus/camera" "$corpus/bmp" "$corpus/phone/formats" "$corpus/phone/colour"
for i in 0 1 2 3 4 5; do echo x >"$corpus/camera/IMG_000$i.jpg"; done
for i in 0 1 2; do echo x >"$corpus/bmp/photo$i.bmp"; done
echo x >"$corpus/phone/formats/photo.heic"
echo x >"$corpus/phone/colour/adobergb.jpg"

# A line each bench prints with its ratio, as the real ones print it.
line_of() {
  case $1 in
    card_load)     echo "    djpeg 12.1 ms; ours as a process 13.9 ms -> ratio 1.15 (target <= 1.30)" ;;
    thumbnails)    echo "(a) first visit, empty thumbnail cache                   110.9   ratio 0.66x (target <= 0.70x)" ;;
    shw_pack)      echo "new container:       in-process 7.0 ms = 0.97x of cat; as a process 11.8 ms = 1.63x of cat" ;;
    photo_save)    echo "median: a document's open and save 144.4 ms (save alone 93.9 ms), djpeg+cjpeg 240.1 ms, ratio 0.58" ;;
    photo_open)    echo "    -> ratio 1.46 (median of paired ratios; target <= 1.50)" ;;
    player_timing) echo "  slides: median 999.0 ms against 1000 ms (0.999x), furthest 1.0 ms off" ;;
    photo_formats) echo "HEIC open 1600x1200: ours 252.8 ms, heif-convert 295.6 ms, ratio 0.86x (target 1.2x)" ;;
    render)        echo "    time 75.7 ms vs 97.6 ms -> ratio 0.89 (median of paired ratios; target <= 1.00)" ;;
    sheet)         echo "time: ours 162.3 ms as a process (102.8 ms in process), montage 2124.0 ms: ratio 0.076" ;;
  esac
}
names=()
for src in "$source"/bench/*.cpp; do names+=("$(basename "$src" .cpp)"); done
for n in "${names[@]}"; do
  [ -n "$(line_of "$n")" ] || { echo "FAIL bench_smoke.sh knows no ratio line of bench $n"; exit 1; }
done
victim=${names[0]}

# case: what the victim bench does (good, missed, crash, silent, absent); passes?
failures=0
while read -r name how want; do
  build=$work/build-$name
  mkdir -p "$build/bench" "$build/src/cli"
  for n in "${names[@]}"; do
    mode=good
    [ "$n" = "$victim" ] && mode=$how
    [ "$mode" = absent ] && continue
    line_of "$n" >"$build/bench/line_$n"
    {
      echo '#!/bin/sh'
      case $mode in
        good)   echo "cat '$build/bench/line_$n'" ;;
        missed) echo "cat '$build/bench/line_$n'; echo 'TARGET MISSED'; exit 1" ;;
        crash)  echo "cat '$build/bench/line_$n'; kill -SEGV \$\$" ;;
        silent) echo "echo 'started'" ;;
      esac
    } >"$build/bench/bench_$n"
    chmod +x "$build/bench/bench_$n"
  done
  out=$("$source/scripts/bench-smoke" "$build" "$corpus" 2>&1)
  rc=$?
  ok=1
  if [ "$want" = pass ]; then
    [ $rc -eq 0 ] || ok=
  else
    [ $rc -ne 0 ] && grep -q "FAILED: $victim" <<<"$out" || ok=
  fi
  if [ -n "$ok" ]; then
    echo "ok   $name: $victim $how (exit $rc)"
  else
    echo "FAIL $name: $victim $how: exit $rc, want $want"
    sed 's/^/     /' <<<"$out"
    failures=$((failures + 1))
  fi
done <<'CASES'
allgood good   pass
missed  missed pass
crash   crash  fail
silent  silent fail
absent  absent fail
CASES
exit $((failures > 0))
