# Shared steps for the picture tests: screenshots of the real game under Xvfb, kept as artifacts,
# and measurements over regions of them. Source after lib.sh. Coordinates are screen pixels from
# the top-left corner; colour values are 0 to 255.

ARTIFACTS="${BUILD_DIR:-$E2E_DIR}/artifacts"
mkdir -p "$ARTIFACTS"

# Grabs the whole screen at once (a raw dump is quick, so the moment is the one asked for) as
# $E2E_DIR/$1.xwd and prints the file's path.
grab() {
  local file="$E2E_DIR/$1.xwd"
  xwd -root -silent >"$file" || fail "could not grab the screen for $1"
  echo "$file"
}

# Keeps a grabbed screen as the artifact $ARTIFACTS/$2.png and prints that path.
keep() {
  local file="$ARTIFACTS/$2.png"
  convert "$1" "$file" || fail "could not convert screenshot $2"
  echo "$file"
}

# Grabs the screen and keeps it as $ARTIFACTS/$1.png; prints that path.
shoot() { keep "$(grab "$1")" "$1"; }

# Mean colour "r g b" of the rectangle w x h at (x, y).
region_mean() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -scale '1x1!' \
    -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]\n' info:
}

# Number of pixels of the rectangle w x h at (x, y) for which the -fx expression $6 (r, g, b from
# 0 to 1) is true.
count_where() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace sRGB -fx "($6) ? 1 : 0" \
    -format '%[fx:int(mean*w*h+0.5)]\n' info:
}

# Width of the smallest box holding every pixel of the rectangle for which $6 is true; 0 if none.
extent_where() {
  local count; count=$(count_where "$@")
  [ "$count" -gt 0 ] || { echo 0; return; }
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace sRGB -fx "($6) ? 1 : 0" -trim \
    -format '%w\n' info: 2>/dev/null
}

# Number of separate bright stretches along screen row $2 (lines crossing it).
bright_runs() {
  convert "$1" -crop "1024x1+0+$2" +repage txt:- | awk '
    NR > 1 { split($2, c, /[(),]/); bright = (c[2] + c[3] + c[4]) / 3 > 90; if (bright && !was) runs++; was = bright }
    END { print runs + 0 }'
}

# Pointer moves the game sees as mouse motion (the pointer is captured and hidden).
move_pointer() { xdotool mousemove_relative -- "$1" "$2"; }

# On the full-screen menu the pointer is held between 10 and half the width across and between 0
# and a fifth of the height down, and drawn at twice that; from the top-left corner of that range
# these steps reach the middle of each item's band, with the pointer just right of "Play".
point_at_menu_item() {
  move_pointer -2000 -2000
  sleep 0.2
  case "$1" in
    Tutorial) move_pointer 330 20 ;;
    Play) move_pointer 330 80 ;;
    Exit) move_pointer 330 135 ;;
  esac
  sleep 0.4
}

click() { xdotool click 1; }
