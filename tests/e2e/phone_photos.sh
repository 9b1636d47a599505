#!/usr/bin/env bash
# Photos as phones and cameras write them, shown by the real programs on their own X server
# (Xvfb) under openbox and checked by the pixels of screenshots:
#   fourteen marked photos (tests/e2e/marked_photos.sh): the eight EXIF orientations of one
#   JPEG (each with an embedded thumbnail of its stored pixels), an sRGB JPEG and the same photo converted into Adobe RGB with that profile embedded,
#   and a PNG, a WebP, a TIFF and a HEIC.
#   1. The editor opens all fourteen as pages: each page shows its photo upright.
#   2. The album overview (File > Open photo...) of an album holding them shows fourteen
#      upright thumbnails.
#   3. A contact sheet of the album (Create > Contactsheet..., Preview, fourteen to a page, a
#      printer of the run's own) shows fourteen upright photos.
#   4. The player steps through a slideshow of them: every picture upright.
# In each place the Adobe RGB photo shows the colours of the sRGB one (within 14 in every
# channel; the figure is printed), though its stored values lie far from them. Screenshots go
# to the artifacts. Every phase must pass; a missing tool is a failure, never a skip. Every
# wait is bounded.
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/xsession.sh"
source "$here/marked_photos.sh"
if [ $# -ne 5 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI REELVANE SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$(realpath "$1") cli=$(realpath "$2") reelvane=$(realpath "$3") source=$4 artifacts=$(realpath -m "$5")

e2e_begin e2e-phone Xvfb openbox xdotool xdpyinfo xprop import convert identify exiv2 heif-enc cupsd lpadmin
e2e_cleanup_extra() { [ -n "${cups_pid:-}" ] && kill "$cups_pid" 2>/dev/null && wait "$cups_pid" 2>/dev/null; }
cups_pid=

# Waits at most Seconds of the clock for Command (each look at a screenshot takes a while).
wait_for() { # seconds command...
  local end=$((SECONDS + $1))
  shift
  while :; do
    "$@" && return 0
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.3
  done
}

# ---- the photos: number N is marked N (see marked_photos.sh)
phase="photos"
photos="$work/photos"
mkdir -p "$photos"
names=()
for n in 1 2 3 4 5 6 7 8; do
  make_marked_photo "$work/up.png" $((n - 1)) || fail "cannot make a marked photo"
  # shellcheck disable=SC2046
  convert "$work/up.png" $(marked_inverse $n) -quality 92 "$photos/F-$n.jpg" &&
    exiv2 -M"set Exif.Image.Orientation Short $n" "$photos/F-$n.jpg" || fail "cannot write orientation $n"
  # An embedded thumbnail of the stored pixels, as a phone writes it.
  convert "$photos/F-$n.jpg" -resize 120x120 -quality 80 "$photos/F-$n-thumb.jpg" &&
    exiv2 -i t "$photos/F-$n.jpg" && rm "$photos/F-$n-thumb.jpg" || fail "cannot embed a thumbnail in F-$n.jpg"
  [ "$(exiv2 -g Exif.Image.Orientation -Pv "$photos/F-$n.jpg")" = "$n" ] || fail "F-$n.jpg does not say orientation $n"
  names+=("F-$n.jpg")
done
make_marked_photo "$work/up.png" 8 && convert "$work/up.png" -quality 92 "$photos/srgb.jpg" &&
  make_marked_photo "$work/up.png" 9 && convert "$work/up.png" -quality 92 -profile /usr/share/color/icc/sRGB.icc \
    -profile /usr/share/color/icc/compatibleWithAdobeRGB1998.icc "$photos/adobergb.jpg" ||
  fail "cannot make the colour photos (icc-profiles-free?)"
names+=(srgb.jpg adobergb.jpg)
make_marked_photo "$work/up.png" 10 && cp "$work/up.png" "$photos/photo.png" &&
  make_marked_photo "$work/up.png" 11 && convert "$work/up.png" -quality 95 "$photos/photo.webp" &&
  make_marked_photo "$work/up.png" 12 && convert "$work/up.png" -compress lzw "$photos/photo.tiff" &&
  make_marked_photo "$work/up.png" 13 && heif-enc -q 90 "$work/up.png" -o "$photos/photo.heic" >"$work/heif.log" 2>&1 ||
  fail "cannot make the PNG, WebP, TIFF and HEIC photos"
names+=(photo.png photo.webp photo.tiff photo.heic)
[ "$(identify -format '%m' "$photos/photo.webp" "$photos/photo.tiff" "$photos/photo.heic" 2>/dev/null)" = "WEBPTIFFHEIC" ] ||
  fail "the format photos are $(identify -format '%m ' "$photos"/photo.* 2>&1)"
all_numbers=$(seq 0 13 | tr '\n' ' ' | sed 's/ $//')
# The green quarter of the Adobe RGB photo as stored lies far from the sRGB green: a program
# that ignores the profile shows it visibly wrong (and the check below cannot pass by luck).
stored=$(colour_at "$photos/adobergb.jpg" 360 40)
near "$stored" $marked_green && fail "the Adobe RGB photo's stored green ($stored) is near sRGB's"
pass

# ---- the program folder: the editor and the player, an album "Phone" holding the photos, and
# a printer of the run's own (a private CUPS scheduler with a PDF queue)
phase="set-up"
start_x_session || fail "no X server with openbox after 3 attempts"
stage_editor
cp "$reelvane" "$prog/Reelvane" || fail "cannot stage $reelvane"
# The first list makes the index (with the example album).
"$cli" album --program-dir "$prog" list >>"$work/cli.log" 2>&1 &&
  "$cli" album --program-dir "$prog" create Phone >>"$work/cli.log" 2>&1 || fail "glimmora-cli album create failed"
folder=$("$cli" album --program-dir "$prog" list | awk -F'\t' '$1 == "Phone" { print $2 }')
[ -n "$folder" ] || fail "the index holds no album Phone: $("$cli" album --program-dir "$prog" list)"
(cd "$photos" && "$cli" album --program-dir "$prog" import "$folder" "${names[@]}") >>"$work/cli.log" 2>&1 ||
  fail "glimmora-cli album import failed"
[ "$(ls "$prog/Albums/$folder" | grep -c .)" -ge 14 ] || fail "the album holds $(ls "$prog/Albums/$folder")"
# "Open photo..." starts in the album; contact sheets of sixteen photos to a landscape page.
printf '[Albums]\nalbum=%s/Albums/%s/\n[printer]\norientation=1\nimagesperpage=16\n' "$prog" "$folder" >>"$prog/Vimo.ini"

cups="$work/cups"
mkdir -p "$cups"/{etc,spool,tmp,cache,state,log,bin/backend,out}
for sub in filter cgi-bin daemon driver monitor notifier; do ln -s "/usr/lib/cups/$sub" "$cups/bin/$sub"; done
cat >"$cups/bin/backend/pdfout" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct pdfout "Unknown" "PDF file"'; exit 0; fi
cat >/dev/null
EOF
chmod 700 "$cups/bin/backend/pdfout"
printf 'ServerRoot %s/etc\nRequestRoot %s/spool\nTempDir %s/tmp\nCacheDir %s/cache\nStateDir %s/state\nServerBin %s/bin\nErrorLog %s/log/error_log\nAccessLog %s/log/access_log\nPageLog %s/log/page_log\nFileDevice No\n' \
  "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" >"$cups/cups-files.conf"
printf 'Listen %s/cups.sock\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n' \
  "$cups" >"$cups/cupsd.conf"
cat >"$cups/pdfout.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFOUT.PPD"
*Manufacturer: "Test"
*Product: "(PDF file)"
*ModelName: "PDF file"
*ShortNickName: "PDF file"
*NickName: "PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
EOF
"$(command -v cupsd)" -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" >"$work/cupsd.log" 2>&1 &
cups_pid=$!
wait_until 20 test -S "$cups/cups.sock" || fail "the private CUPS scheduler does not listen"
export CUPS_SERVER="$cups/cups.sock"
unset PRINTER LPDEST
wait_until 20 lpadmin -h "$CUPS_SERVER" -p Sheets -E -v "pdfout:$cups/out" -P "$cups/pdfout.ppd" 2>>"$work/cupsd.log" ||
  fail "cannot add the private printer"
lpadmin -h "$CUPS_SERVER" -d Sheets 2>>"$work/cupsd.log" || fail "cannot make the private printer the default"
pass

# Checks a screenshot: the upright photos' numbers must be Expected; with both colour photos
# among them, the Adobe RGB one's quarters must show the sRGB one's colours.
seen=
shows_upright() { # picture expected
  seen=$(upright_numbers "$1")
  [ "$seen" = "$2" ]
}
# Whether the Adobe RGB photo (9) shows the colours of the sRGB one (8): each quarter's
# colour a little inside its corner, in every channel; the largest difference goes to $worst.
worst=
same_colours() { # picture-with-8 picture-with-9
  local sx sy qw qh ax ay q qx qy c1 c2 d i
  read -r sx sy qw qh < <(upright_photos "$1" | awk '$5 == 8 { print $1, $2, $3, $4; exit }')
  read -r ax ay _ _ < <(upright_photos "$2" | awk '$5 == 9 { print $1, $2, $3, $4; exit }')
  [ -n "$sx" ] && [ -n "$ax" ] || return 1
  worst=0
  for q in "-1 -1" "1 -1" "-1 1" "1 1"; do
    read -r qx qy <<<"$q"
    IFS=, read -r -a c1 < <(colour_at "$1" $((sx + qx * qw * 3 / 4)) $((sy + qy * qh * 3 / 4)); echo)
    IFS=, read -r -a c2 < <(colour_at "$2" $((ax + qx * qw * 3 / 4)) $((ay + qy * qh * 3 / 4)); echo)
    for i in 0 1 2; do
      d=$((c1[i] - c2[i]))
      d=${d#-}
      [ "$d" -gt "$worst" ] && worst=$d
    done
  done
  echo "colour ($phase): the Adobe RGB photo shows within $worst of the sRGB one in every channel"
  [ "$worst" -le 14 ]
}

# ---- 1. The editor: every photo on a page of its own, upright.
phase="editor"
album="$prog/Albums/$folder"
start_app "$prog" editor Glimmora "${names[@]/#/$album/}"
window_up "Glimmora v1.6"
main=$win
has_window "Error message" && fail "unexpected error dialog"
# A page showing one upright photo not seen before; its number goes to $page_number.
declare -A editor_seen=()
new_page() {
  window_shot "$main" page || return 1
  shows_one=$(upright_numbers "$work/page.png")
  [[ "$shows_one" =~ ^[0-9]+$ ]] && [ -z "${editor_seen[$shows_one]:-}" ] || return 1
  page_number=$shows_one
}
for step in $(seq 1 14); do
  [ "$step" = 1 ] || key ctrl+Tab
  wait_for 30 new_page || fail "page $step shows no upright photo not seen before (upright numbers: '$shows_one'; seen: ${!editor_seen[*]})"
  editor_seen[$page_number]=1
  cp "$work/page.png" "$work/editor-$page_number.png"
  cp "$work/page.png" "$artifacts/$e2e_prefix-editor-${names[$page_number]%%.*}-${names[$page_number]##*.}.png"
done
same_colours "$work/editor-8.png" "$work/editor-9.png" || fail "the Adobe RGB photo's colours differ by $worst from the sRGB one's"
app_ended && fail "the editor ended"
pass

# ---- 2. The album overview: fourteen upright thumbnails.
phase="album overview"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
key ctrl+shift+o
window_up "Open photo - Selected album: Phone"
overview=$win
overview_upright() { window_shot "$overview" overview && shows_upright "$work/overview.png" "$all_numbers"; }
wait_for 40 overview_upright || fail "the overview shows upright: '$seen', not all of $all_numbers"
shot overview "$overview" || fail "no screenshot"
same_colours "$work/overview.png" "$work/overview.png" || fail "the Adobe RGB thumbnail's colours differ by $worst from the sRGB one's"
key Escape
wait_until 20 no_window "Open photo - Selected album: Phone" || fail "Esc did not close the overview"
pass

# ---- 3. A contact sheet of the album: fourteen upright photos on its page.
phase="contact sheet"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
key alt+c
sleep 0.5
key Up Return # Contactsheet..., the menu's last item
window_up "Create contactsheet - Selected album: Phone"
picker=$win
picker_upright() { window_shot "$picker" picker && shows_upright "$work/picker.png" "$all_numbers"; }
wait_for 40 picker_upright || fail "the contact sheet's overview shows upright: '$seen', not all of $all_numbers"
key ctrl+a
sleep 0.5
key Return # Preview
window_up "Options"
key Return # OK
window_up "Preview"
preview=$win
preview_upright() { window_shot "$preview" preview && shows_upright "$work/preview.png" "$all_numbers"; }
wait_for 60 preview_upright || fail "the contact sheet's page shows upright: '$seen', not all of $all_numbers"
shot contact-sheet "$preview" || fail "no screenshot"
same_colours "$work/preview.png" "$work/preview.png" || fail "the Adobe RGB photo's colours on the sheet differ by $worst from the sRGB one's"
key Escape
wait_until 20 no_window "Preview" || fail "Esc did not close the preview"
focus_titled 20 "Create contactsheet - Selected album: Phone" || fail "the overview does not get the keyboard back"
key Escape
wait_until 20 no_window "Create contactsheet - Selected album: Phone" || fail "Esc did not close the overview"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
key ctrl+q
wait_for_end 30 || fail "the editor still runs after Ctrl+Q"
[ "$status" = 0 ] || fail "the editor ended with status $status"
pass

# ---- 4. The player: a slideshow of the fourteen, stepped through with the arrow key.
phase="player"
show="$work/Phone.SHW"
(cd "$album" && "$cli" shw create "$show" "${names[@]}") >>"$work/cli.log" 2>&1 || fail "glimmora-cli shw create failed"
start_app "$prog" player Reelvane "$show"
window_up "Reelvane"
player=$win
slide_is() { # number
  window_shot "$player" slide && shows_upright "$work/slide.png" "$1"
}
for number in $(seq 0 13); do
  [ "$number" = 0 ] || key Right
  wait_for 30 slide_is "$number" || fail "slide $((number + 1)) (${names[$number]}) shows upright: '$seen'"
  cp "$work/slide.png" "$work/slide-$number.png"
  cp "$work/slide.png" "$artifacts/$e2e_prefix-player-${names[$number]%%.*}-${names[$number]##*.}.png"
done
same_colours "$work/slide-8.png" "$work/slide-9.png" || fail "the Adobe RGB slide's colours differ by $worst from the sRGB one's"
key alt+F4
wait_for_end 30 || fail "the player still runs after Alt+F4"
pass

echo "end-to-end phone photos passed; screenshots in $artifacts"
