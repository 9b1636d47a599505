#!/usr/bin/env bash
# A contact sheet on a machine without a printer, through the staged editor on its own X server
# (Xvfb) under openbox, driven with the keyboard through xdotool as a user does:
#   1. a photo opened with Ctrl+O;
#   2. File > Print... (Ctrl+P): the options dialog opens and names no printer; OK;
#   3. the preview shows the photo's page; "Print all pages" says that nothing can be printed;
#   4. "Save as PDF..." with a name typed into Qt's file dialog writes a one-page PDF that
#      pdfinfo reads and whose page pdftoppm shows red in the middle; the message names it;
#   5. Escape closes the preview, Ctrl+Q the editor.
# CUPS_SERVER names a socket nobody listens on, so no printer exists whatever the machine has.
# Screenshots go to the artifacts. Every phase must pass; a missing tool is a failure, never a
# skip. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GLIMMORA GLIMMORA_CLI SOURCE_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
glimmora=$1 cli=$2 source=$3 artifacts=$4

e2e_begin e2e-sheets Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert identify pdfinfo pdftoppm

start_x_session || fail "no X server with openbox after 3 attempts"

export CUPS_SERVER=$work/no-scheduler.sock
unset PRINTER LPDEST
export LC_ALL=C # the locale's paper: A4
prog="$work/Program Folder"
pictures="$HOME/Pictures"
documents="$HOME/Documents"
mkdir -p "$prog" "$pictures" "$documents"
cp "$glimmora" "$prog/Glimmora" || fail "cannot stage $glimmora"
cp "$source/data/PhotoHelp.html" "$prog/"
# One photo per page, the page in landscape, the photo as large as its cell allows.
printf '[Startup]\nShowTip=0\n[printer]\norientation=1\nimagesperpage=1\nscale=1\n' >"$prog/Vimo.ini"
printf 'XDG_PICTURES_DIR="$HOME/Pictures"\nXDG_DOCUMENTS_DIR="$HOME/Documents"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
"$cli" productkey write Glimmora "$prog/" >"$work/cli.log" 2>&1 || fail "glimmora-cli productkey write failed"
convert -size 800x600 xc:'rgb(220,40,40)' -quality 95 "$pictures/red.jpg" || fail "cannot make the red photo"
pass

# ---- 1. the photo
phase="open"
start_app "$prog" editor Glimmora
wait_until 40 has_window "Glimmora v1.6" || fail "the main window did not appear"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard"
main=$focused
key ctrl+o
window_up "Open file"
xdotool type --delay 30 'red.jpg'
sleep 0.3
key Return
wait_until 20 no_window "Open file" || fail "the file dialog did not close"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
wait_until 30 centre_is "$main" 220 40 40 || fail "the red photo is not shown after opening"
pass

# ---- 2. the options without a printer
phase="options"
key ctrl+p
window_up "Options"
sleep 0.5
shot options
key Return # OK
wait_until 20 no_window "Options" || fail "the options dialog did not close"
pass

# ---- 3. the preview; printing says why it cannot
phase="preview"
window_up "Preview"
preview=$win
wait_until 30 centre_is "$preview" 220 40 40 || fail "the preview does not show the photo's page"
shot preview
# The buttons in their order from the first: Print options, Print all pages, ...
key Tab
key space
window_up "Error message"
sleep 0.3
shot no-printer
key Return
wait_until 20 no_window "Error message" || fail "the no-printer message did not close"
app_ended && fail "the editor ended"
pass

# ---- 4. Save as PDF...: Print all pages, Print current page, Save, Save as PDF...
phase="save as PDF"
focus_titled 20 "Preview" || fail "the preview does not get the keyboard back"
key Tab Tab Tab
key space
window_up "Save contactsheet as PDF"
sleep 0.5
shot pdf-dialog
key ctrl+a
pdf="$documents/holiday sheet.pdf"
xdotool type --delay 30 "$pdf"
sleep 0.3
key Return
wait_until 30 test -s "$pdf" || fail "no PDF was written"
window_up "Information"
shot pdf-saved
key Return
wait_until 20 no_window "Information" || fail "the saved message did not close"
info=$(pdfinfo "$pdf" 2>&1) || fail "pdfinfo cannot read the PDF: $info"
grep -q '^Pages: *1$' <<<"$info" || fail "the PDF does not hold one page: $info"
grep -q '^Page size: *841.89 x 595.276 pts\|^Page size: *842 x 595 pts' <<<"$info" || fail "the page is not A4 in landscape: $info"
pdftoppm -r 30 -png -singlefile "$pdf" "$work/pdf-page" 2>>"$work/import.log" || fail "pdftoppm cannot draw the page"
cp "$work/pdf-page.png" "$artifacts/$e2e_prefix-pdf-page.png"
read -r w h < <(identify -format "%w %h\n" "$work/pdf-page.png")
near "$(colour_at "$work/pdf-page.png" $((w / 2)) $((h / 2)))" 220 40 40 || fail "the PDF's page is not the red photo's"
near "$(colour_at "$work/pdf-page.png" 1 1)" 255 255 255 || fail "the PDF's page has no white border"
[ "$(ls -A "$documents")" = "holiday sheet.pdf" ] || fail "the folder holds $(ls -A "$documents")"
pass

# ---- 5. the end
phase="exit"
focus_titled 20 "Preview" || fail "the preview does not get the keyboard back"
key Escape
wait_until 20 no_window "Preview" || fail "Escape did not close the preview"
focus_titled 20 "Glimmora v1.6" || fail "the main window does not get the keyboard back"
key ctrl+q
wait_for_end 30 || fail "the program still runs after Ctrl+Q"
[ "$status" = 0 ] || fail "the program ended with status $status"
pass

echo "end-to-end contact sheets passed; screenshots in $artifacts"
