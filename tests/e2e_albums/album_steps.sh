# Steps both album runs take (the album windows on their host, and the real editor), sourced
# after tests/e2e/xsession.sh. They expect $prog (the program folder) and $photos (a folder
# with blue.jpg, green.jpg and red.jpg).

# Whether the window shows the three photos' colours (their thumbnails have arrived).
shows_three_photos() { # window name
  window_shot "$1" "$2" || return 1
  [ "$(count_colour "$work/$2.png" 32 80 224)" -gt 2000 ] 2>/dev/null &&
    [ "$(count_colour "$work/$2.png" 32 192 64)" -gt 2000 ] 2>/dev/null &&
    [ "$(count_colour "$work/$2.png" 224 48 32)" -gt 2000 ] 2>/dev/null
}

# In the explorer open as $explorer on $photos, importing into the album folder Folder (below
# Albums): waits for the thumbnails, imports all three photos, confirms the count message and
# closes the explorer with Esc; the album then holds exact copies, the originals stay and the
# folder imported from is remembered.
import_three_photos() { # album folder, album name
  wait_until 30 shows_three_photos "$explorer" explorer || fail "the explorer does not show the three photos"
  shot explorer || fail "no screenshot"
  key ctrl+a
  sleep 0.5
  key Return # Import is the default button
  window_up "Message"
  key Return # "3 photos succesfully imported", OK
  wait_until 20 no_window "Message" || fail "the count message did not close"
  local imported
  imported=$(ls "$prog/Albums/$1" | sort | tr '\n' ' ')
  [ "$imported" = "blue.jpg green.jpg red.jpg " ] || fail "the album holds: $imported"
  cmp -s "$photos/green.jpg" "$prog/Albums/$1/green.jpg" || fail "green.jpg was not copied as it is"
  focus_titled 20 "Import photos into album: $2" || fail "the explorer does not get the keyboard back"
  key Escape
  wait_until 20 no_window "Import photos into album: $2" || fail "Esc did not close the explorer"
  [ -f "$photos/blue.jpg" ] || fail "the import moved the photos instead of copying them"
  grep -qixF "Directory=$photos/" "$prog/Vimo.ini" || fail "the import folder was not remembered"
}
