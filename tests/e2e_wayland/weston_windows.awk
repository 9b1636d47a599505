# Reads a weston log written with the "proto" log scope (every Wayland request and event) and
# prints the toplevel windows alive at its end, one a line as "window TITLE", and the one that
# holds the keyboard as "focus TITLE". Object ids are per client and reused after a destroy.
/\[proto\] client / {
  c = $4
  if (match($0, /get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)/)) {
    split(substr($0, RSTART, RLENGTH), p, /[@,)]/)
    surface_of_xdg[c, p[2]] = p[4]
  } else if (match($0, /xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@[0-9]+\)/)) {
    split(substr($0, RSTART, RLENGTH), p, /[@.)]/)
    surface[c, p[4]] = surface_of_xdg[c, p[2]]
    live[c, p[4]] = 1
    title[c, p[4]] = ""
  } else if (match($0, /xdg_toplevel@[0-9]+\.set_title\(".*"\)$/)) {
    t = substr($0, RSTART, RLENGTH)
    id = substr(t, 14, index(t, ".") - 14)
    open = index(t, "(\"")
    title[c, id] = substr(t, open + 2, length(t) - open - 3)
  } else if (match($0, /xdg_toplevel@[0-9]+\.destroy\(\)/)) {
    split(substr($0, RSTART, RLENGTH), p, /[@.]/)
    delete live[c, p[2]]
  } else if (match($0, /wl_keyboard@[0-9]+\.enter\([0-9]+, wl_surface@[0-9]+,/)) {
    split(substr($0, RSTART, RLENGTH), p, /[@,]/)
    focus = c SUBSEP p[4]
  } else if ($0 ~ /wl_keyboard@[0-9]+\.leave\(/) {
    focus = ""
  }
}
END {
  for (k in live) {
    split(k, q, SUBSEP)
    print "window " title[k]
    if (focus == q[1] SUBSEP surface[k])
      print "focus " title[k]
  }
}
