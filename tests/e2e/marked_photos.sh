# Photos that show whether a program turned them upright, and finding them in a screenshot
# (sourced after xsession.sh; ImageMagick). A marked photo is 480 x 320 when upright: red top
# left, green top right, blue bottom left, yellow bottom right, and a grey square in the middle
# whose level (30 + 14 * Number, Number 0 to 13) tells the photos apart. The middle is the one spot every turn
# and mirror keeps, so the number reads the same however a photo is shown.
marked_red="220 40 40" marked_green="40 190 60" marked_blue="40 60 210" marked_yellow="230 210 40"
marked_grey() { echo $((30 + 14 * $1)); } # number

# The upright photo Number as a PNG (Out ends in .png).
make_marked_photo() { # out number
  local g
  g=$(marked_grey "$2")
  convert -size 480x320 xc:black \
    -fill "rgb(${marked_red// /,})" -draw 'rectangle 0,0 239,159' \
    -fill "rgb(${marked_green// /,})" -draw 'rectangle 240,0 479,159' \
    -fill "rgb(${marked_blue// /,})" -draw 'rectangle 0,160 239,319' \
    -fill "rgb(${marked_yellow// /,})" -draw 'rectangle 240,160 479,319' \
    -fill "rgb($g,$g,$g)" -draw 'rectangle 200,120 279,199' "PNG24:$1" # truecolour, as photos are
}

# The stored pixels an EXIF orientation turns upright: ImageMagick's inverse of each of the
# eight orientations.
marked_inverse() { # orientation
  case $1 in
    1) ;; 2) echo -flop ;; 3) echo -rotate 180 ;; 4) echo -flip ;;
    5) echo -transpose ;; 6) echo -rotate 270 ;; 7) echo -transverse ;; 8) echo -rotate 90 ;;
  esac
}

# The areas of about one colour in a picture, as "x y w h" lines: thin lines and small
# details (text, icons) are worn away first.
colour_areas() { # picture r g b
  convert "$1" -fuzz 12% -fill black +opaque "rgb($2,$3,$4)" -fill white -opaque "rgb($2,$3,$4)" \
    -morphology Erode Square:2 -define connected-components:verbose=true \
    -define connected-components:area-threshold=40 -connected-components 8 null: 2>/dev/null |
    awk '$NF ~ /(255,255,255|gray\(255\)|white)/ { split($2, g, /[x+]/); print g[3], g[4], g[1], g[2] }'
}

# Every upright marked photo in a picture, a line each: "x y w h number" (its middle, the size
# of one quarter, its number; -1 when the middle's grey is no photo's). A photo counts as
# upright when its four quarters lie in their places and it is wider than high.
upright_photos() { # picture
  local colour
  {
    for colour in R G B Y; do
      case $colour in
        R) set -- "$1" $marked_red ;; G) set -- "$1" $marked_green ;;
        B) set -- "$1" $marked_blue ;; Y) set -- "$1" $marked_yellow ;;
      esac
      colour_areas "$@" | sed "s/^/$colour /"
      set -- "$1"
    done
  } | awk '
    { n[$1]++; x[$1, n[$1]] = $2; y[$1, n[$1]] = $3; w[$1, n[$1]] = $4; h[$1, n[$1]] = $5 }
    function abs(v) { return v < 0 ? -v : v }
    # Index of the area of colour C whose left edge is about Left and top edge about Top,
    # about as wide as Qw and, as a card may cover a photo'"'"'s lower part with its caption, at
    # least a quarter and at most about as high as Qh; or 0. The wearing away left each area
    # 4 pixels short of its neighbour.
    function find(c, left, top, qw, qh,   i, t) {
      t = (qw < qh ? qw : qh) * 0.25
      if (t < 3) t = 3
      for (i = 1; i <= n[c]; i++)
        if (abs(x[c, i] - left) <= t && abs(y[c, i] - top) <= t && abs(w[c, i] - qw) <= t &&
            h[c, i] >= qh / 4 && h[c, i] <= qh + t)
          return i
      return 0
    }
    END {
      for (i = 1; i <= n["R"]; i++) {
        qw = w["R", i]; qh = h["R", i]; left = x["R", i]; top = y["R", i]
        if (qw < 8 || qh < 6 || qw < qh * 1.2) continue
        # Green beside red as high as it; blue below red, yellow below green.
        if (!find("G", left + qw + 4, top, qw, qh) || h["G", find("G", left + qw + 4, top, qw, qh)] < qh - 3) continue
        if (!find("B", left, top + qh + 4, qw, qh) || !find("Y", left + qw + 4, top + qh + 4, qw, qh)) continue
        printf "%d %d %d %d\n", left + qw + 2, top + qh + 2, qw + 4, qh + 4
      }
    }' | while read -r mx my qw qh; do
    local r g b level number=-1 side=$((qh / 4 + 1))
    # The mean of a small square at the middle (a scaled or recoded copy blurs single pixels).
    IFS=, read -r r g b < <(convert "$1" -crop "${side}x$side+$((mx - side / 2))+$((my - side / 2))" \
      -format "%[fx:int(255*mean.r+0.5)],%[fx:int(255*mean.g+0.5)],%[fx:int(255*mean.b+0.5)]" info:; echo)
    level=$(((r + g + b) / 3))
    if [ $((r - b)) -le 14 ] && [ $((b - r)) -le 14 ] && [ $((g - r)) -le 14 ] && [ $((r - g)) -le 14 ]; then
      number=$(((level - 30 + 7) / 14))
      local off=$((level - 30 - 14 * number))
      [ "$off" -le 5 ] && [ "$off" -ge -5 ] || number=-1
    fi
    echo "$mx $my $qw $qh $number"
  done
}

# The numbers of the upright photos in a picture, sorted, one line "n n n".
upright_numbers() { # picture
  upright_photos "$1" | awk '{ print $5 }' | sort -n | tr '\n' ' ' | sed 's/ $//'
}
