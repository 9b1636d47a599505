#!/usr/bin/env python3
"""Writes the suite's command icons (data/icons/*.svg) from one set of shapes.

Every icon shares the 24 x 24 grid, one outline colour and one stroke weight; the fills are
mid-tones, so an icon reads on a light and on a dark tool bar alike. Run it again after
changing a shape and commit the SVG files it writes.
"""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "icons")
LINE = "#1b2430"
STROKE = 'stroke="%s" stroke-width="1.5" stroke-linejoin="round" stroke-linecap="round"' % LINE
HALO = "#dfe6ee"
BLUE, GREEN, YELLOW, RED, GREY, PAPER, SKY = "#4f86d1", "#4fa35a", "#e3b23c", "#d0564a", "#8f9aa8", "#c7d1dc", "#7fb2e8"


def shape(tag, fill, **attrs):
    text = " ".join('%s="%s"' % (k.replace("_", "-"), v) for k, v in attrs.items())
    return '<%s %s fill="%s" %s/>' % (tag, text, fill, STROKE)


def path(d, fill="none"):
    # A bare line gets a light halo under it, so it stays visible on a dark bar too.
    halo = ('<path d="%s" fill="none" stroke="%s" stroke-width="3.5" stroke-linejoin="round" '
            'stroke-linecap="round" opacity="0.9"/>' % (d, HALO)) if fill == "none" else ""
    return halo + shape("path", fill, d=d)


def rect(x, y, w, h, fill, rx=1):
    return shape("rect", fill, x=x, y=y, width=w, height=h, rx=rx)


def circle(cx, cy, r, fill):
    return shape("circle", fill, cx=cx, cy=cy, r=r)


def page(x=4, y=2, w=14, h=19):
    f = 4
    return path("M%d %d h%d l%d %d v%d h-%d z" % (x, y, w - f, f, f, h - f, w), PAPER) + \
        path("M%d %d v%d h%d" % (x + w - f, y, f, f))


def photo(x, y, w, h):
    return rect(x, y, w, h, SKY) + \
        path("M%g %g l%g %g l%g %g l%g %g l%g %g z" % (x, y + h, w * 0.35, -h * 0.55, w * 0.25, h * 0.3,
                                                     w * 0.15, -h * 0.15, w * 0.25, h * 0.4), GREEN) + \
        circle(x + w * 0.72, y + h * 0.3, min(w, h) * 0.12, YELLOW)


def badge_plus(cx=18, cy=18):
    return circle(cx, cy, 5, GREEN) + path("M%d %d h6 M%d %d v6" % (cx - 3, cy, cx, cy - 3))


def badge_x(cx=18, cy=18):
    return circle(cx, cy, 5, RED) + path("M%g %g l4 4 M%g %g l-4 4" % (cx - 2, cy - 2, cx + 2, cy - 2))


def badge_arrow_down(cx=18, cy=18):
    return circle(cx, cy, 5, BLUE) + path("M%d %d v6 M%d %d l3 3 l3 -3" % (cx, cy - 3, cx - 3, cy, ))


def badge_play(cx=18, cy=18):
    return circle(cx, cy, 5, BLUE) + path("M%g %g v5 l4 -2.5 z" % (cx - 1.5, cy - 2.5), PAPER)


def badge_pencil(cx=17, cy=17):
    return path("M%g %g l7 -7 l2.5 2.5 l-7 7 h-2.5 z" % (cx - 4, cy + 2), YELLOW)


def book(fill=BLUE):
    return rect(4, 2, 14, 19, fill) + path("M7 2 v19") + rect(9, 6, 6, 4, PAPER, 0.5)


def monitor(inner):
    return rect(2, 3, 20, 14, GREY) + inner + path("M9 21 h6 M12 17 v4")


def envelope(x=2, y=5, w=20, h=14):
    return rect(x, y, w, h, PAPER) + path("M%d %d l%g %g l%g %g" % (x, y, w / 2, h * 0.55, w / 2, -h * 0.55))


def balloon(tail=True):
    body = path("M6 4 h12 a4 4 0 0 1 4 4 v5 a4 4 0 0 1 -4 4 h-7 l-5 4 l1 -4 a4 4 0 0 1 -5 -4 v-5 a4 4 0 0 1 4 -4 z", "#ffffff" if False else PAPER)
    return body


ICONS = {
    "document-new": page() + badge_plus(),
    "document-open": path("M2 6 v14 h17 l3 -10 h-17 l-3 10", BLUE) + path("M2 20 v-15 h6 l2 2 h7 v3", YELLOW),
    "document-save": rect(3, 3, 18, 18, BLUE, 2) + rect(7, 3, 10, 6, PAPER, 0.5) + rect(6, 13, 12, 8, PAPER, 0.5),
    "document-save-as": rect(3, 3, 15, 15, BLUE, 2) + rect(6, 3, 9, 5, PAPER, 0.5) + rect(6, 11, 9, 7, PAPER, 0.5)
    + badge_pencil(17, 17),
    "document-save-project": photo(2, 6, 16, 14)
    + path("M11 2 h9 a2 2 0 0 1 2 2 v4 a2 2 0 0 1 -2 2 h-4 l-3 3 l0.5 -3 h-2.5 a2 2 0 0 1 -2 -2 v-4 a2 2 0 0 1 2 -2 z", PAPER),
    "edit-copy": page(2, 1, 12, 16) + page(9, 6, 12, 16),
    "edit-cut": circle(7, 18, 3, RED) + circle(17, 18, 3, RED) + path("M8.5 15.5 l8 -13.5 M15.5 15.5 l-8 -13.5"),
    "edit-paste": rect(4, 3, 16, 19, YELLOW, 2) + rect(8, 1.5, 8, 4, GREY, 1) + page(8, 8, 11, 13),
    "edit-duplicate": rect(2, 2, 12, 12, BLUE, 2) + rect(9, 9, 12, 12, BLUE, 2) + badge_plus(18, 18),
    "edit-select-none": rect(3, 5, 15, 13, PAPER, 1) + badge_x(18, 18),
    "edit-copy-photo": photo(2, 2, 14, 11) + page(10, 8, 11, 14),
    "go-next-page": page(3, 2, 12, 18) + path("M13 12 h8 M18 9 l3 3 l-3 3"),
    "go-previous-page": page(9, 2, 12, 18) + path("M11 12 h-8 M6 9 l-3 3 l3 3"),
    "preferences-desktop-wallpaper": monitor(photo(4.5, 5.5, 15, 9)),
    "window-close": page() + badge_x(),
    "window-close-all": page(2, 1, 12, 16) + page(6, 5, 12, 16) + badge_x(18, 18),
    "document-print": rect(6, 2, 12, 7, PAPER, 0.5) + rect(2, 8, 20, 9, GREY, 2) + rect(6, 14, 12, 8, PAPER, 0.5)
    + path("M8 17 h8 M8 19.5 h6") + circle(18.5, 11, 1, GREEN),
    "edit-delete": path("M5 7 l1.5 14 h11 l1.5 -14 z", GREY) + rect(3, 4, 18, 3, GREY, 1) + path("M9 4 v-2 h6 v2")
    + path("M9.5 10 l0.5 8 M14.5 10 l-0.5 8"),
    "object-order-back": rect(8, 8, 13, 13, BLUE) + rect(3, 3, 13, 13, PAPER),
    "object-order-front": rect(8, 8, 13, 13, PAPER) + rect(3, 3, 13, 13, BLUE),
    "color-fill": path("M4 11 l7 -7 l8 8 l-7 7 z", PAPER) + path("M11 4 l-2 -2") + path("M19 12 h-13", "none")
    + path("M19.5 15 q-2 3 0 5 q2 -2 0 -5 z", RED) + path("M5 12 l7 7 l7 -7 z", RED),
    "black-white": circle(12, 12, 9, "#f2f2f2") + path("M12 3 a9 9 0 0 1 0 18 z", "#6d737b"),
    "object-rotate-right": path("M19 12 a7 7 0 1 1 -3 -5.7") + path("M17 2.5 l0 4.5 l-4.5 0.5 z", BLUE)
    + rect(9, 9, 6, 6, SKY, 0.5),
    "zoom-fit-best": photo(3, 3, 18, 18) + path("M6 6 h4 M6 6 v4 M18 18 h-4 M18 18 v-4 M6 6 l4 4 M18 18 l-4 -4"),
    "balloon-talk": path("M6 3 h12 a4 4 0 0 1 4 4 v5 a4 4 0 0 1 -4 4 h-7 l-6 5 l1.5 -5 h-0.5 a4 4 0 0 1 -4 -4 v-5 a4 4 0 0 1 4 -4 z", PAPER)
    + path("M7 8 h10 M7 11.5 h7"),
    "balloon-think": path("M6 13 a4 4 0 0 1 1 -8 a5 5 0 0 1 9 -1 a4 4 0 0 1 4 6 a4 4 0 0 1 -5 5 a5 5 0 0 1 -9 -2 z", PAPER)
    + circle(5, 18.5, 1.6, PAPER) + circle(2.8, 21.2, 0.9, PAPER),
    "balloon-scream": path("M12 1.5 l2 4 l4 -2 l0 4.5 l4.5 1 l-3 3 l3 3 l-4.5 1 l0.5 4.5 l-4 -2 l-2.5 4 l-2 -4 l-4 2"
                           " l0.5 -4.5 l-4.5 -1 l3 -3 l-3 -3 l4.5 -1 l0 -4.5 l4 2 z", YELLOW),
    "balloon-text": rect(2, 4, 20, 15, PAPER, 1) + path("M6 8.5 h12 M6 12 h12 M6 15.5 h8"),
    "photo-import": photo(2, 2, 15, 12) + badge_arrow_down(),
    "insert-image": photo(2, 2, 15, 12) + badge_plus(),
    "document-print-preview": photo(2, 2, 15, 15) + circle(15, 15, 4.5, "#dfe7f0") + path("M18.3 18.3 l3.5 3.5"),
    "mail-photo": envelope(2, 8, 20, 13) + photo(9, 2, 11, 8),
    "slideshow-play": rect(2, 3, 20, 15, GREY, 1.5) + path("M9.5 6.5 v8 l6.5 -4 z", PAPER) + path("M8 21 h8"),
    "slideshow-new": rect(2, 4, 16, 12, "#5e6672", 0.5) + rect(5, 6.5, 10, 7, SKY, 0.3) + path("M3.5 5.5 v1 M3.5 9 v1 M3.5 12.5 v1 M16.5 5.5 v1 M16.5 9 v1 M16.5 12.5 v1")
    + badge_plus(),
    "screensaver-new": monitor(path("M12 5.5 l1.7 3.4 l3.7 0.5 l-2.7 2.6 l0.7 3.7 l-3.4 -1.8 l-3.4 1.8 l0.7 -3.7 l-2.7 -2.6 l3.7 -0.5 z", YELLOW))
    + badge_plus(19, 18),
    "contact-sheet": rect(3, 2, 18, 20, PAPER, 1) + rect(5.5, 4.5, 5.5, 5.5, SKY, 0.3) + rect(13, 4.5, 5.5, 5.5, GREEN, 0.3)
    + rect(5.5, 12, 5.5, 5.5, YELLOW, 0.3) + rect(13, 12, 5.5, 5.5, BLUE, 0.3),
    "album-maintain": book() + badge_pencil(17, 17),
    "album-open": path("M12 6 q-4 -3 -10 -2 v15 q6 -1 10 2 z", BLUE) + path("M12 6 q4 -3 10 -2 v15 q-6 -1 -10 2 z", PAPER)
    + path("M14.5 9 q2.5 -1 5 -1 M14.5 12.5 q2.5 -1 5 -1"),
    "album-new": book() + badge_plus(),
    "album-delete": book() + badge_x(),
    "album-rename": book() + rect(11, 13, 11, 8, PAPER, 1) + path("M13 19 l2 -4.5 l2 4.5 M13.8 17.5 h2.4 M19.5 14 v6"),
    "album-import": book() + badge_arrow_down(),
    "mail-send": envelope(2, 5, 20, 14) + path("M2 19 l7 -6 M22 19 l-7 -6"),
    "mail-slideshow": envelope(2, 3, 18, 12) + badge_play(),
    "help-contents": circle(12, 12, 9.5, BLUE) + path("M9 9.5 a3 3 0 1 1 4 2.8 q-1 0.5 -1 1.7 v0.8", "none")
    + circle(12, 17.5, 0.6, LINE),
    "edit-undo": path("M9 5 l-5 4.5 l5 4.5 z", BLUE) + path("M6 9.5 h8 a5.5 5.5 0 0 1 0 11 h-6"),
    "edit-redo": path("M15 5 l5 4.5 l-5 4.5 z", BLUE) + path("M18 9.5 h-8 a5.5 5.5 0 0 0 0 11 h6"),
    "application-exit": rect(3, 2, 11, 20, GREY, 1) + path("M11 12 h10 M17.5 8.5 l3.5 3.5 l-3.5 3.5") + circle(6.5, 12, 0.7, LINE),
    "help-about": circle(12, 12, 9.5, BLUE) + path("M12 10.5 v6.5") + circle(12, 7, 0.6, LINE),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, body in ICONS.items():
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">\n%s\n</svg>\n'
                    % body.replace("/><", "/>\n<"))
    print("%d icons in %s" % (len(ICONS), os.path.normpath(OUT)))


if __name__ == "__main__":
    main()
