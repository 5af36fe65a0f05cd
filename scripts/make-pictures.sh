#!/usr/bin/env bash
# Draws the about picture, the PNG icon and the SVG icon of resources/: rose
# curves r = cos(k*t), the kind of curve Zephal plots. Needs ImageMagick and awk.
# Run once from anywhere; the results are committed.
set -euo pipefail
res="$(cd "$(dirname "$0")/.." && pwd)/resources"

# rose K CX CY RADIUS STEPS: the closed polyline "x,y x,y ..." of r = cos(K*t).
rose() {
  awk -v k="$1" -v cx="$2" -v cy="$3" -v r="$4" -v n="$5" 'BEGIN {
    pi = atan2(0, -1)
    for (i = 0; i <= n; i++) {
      t = 2 * pi * i / n; rho = r * cos(k * t)
      printf "%.2f,%.2f ", cx + rho * cos(t), cy - rho * sin(t)
    }
  }'
}

background='#14285a'
curve='#f0c020'
axis='#5a6e9c'

# The about picture: 358 by 480, an eight-petal rose over the axes, a smaller
# three-petal rose below.
convert -size 358x480 "xc:$background" \
  -stroke "$axis" -strokewidth 2 -draw "line 19,200 339,200" -draw "line 179,40 179,360" \
  -fill none -stroke "$curve" -strokewidth 5 -draw "polyline $(rose 4 179 200 150 720)" \
  -stroke '#e05050' -strokewidth 4 -draw "polyline $(rose 3 179 420 50 360)" \
  -quality 92 "$res/about.jpg"

# The window icon: a three-petal rose on a rounded square.
convert -size 64x64 xc:none \
  -fill "$background" -stroke none -draw "roundrectangle 1,1 62,62 10,10" \
  -fill none -stroke "$curve" -strokewidth 3 -draw "polyline $(rose 3 32 33 26 240)" \
  -depth 8 "$res/zephal.png"

# The window icon at the other sizes of the icon theme (64 is the one above),
# drawn at each size rather than scaled from one picture.
mkdir -p "$res/icons"
for size in 16 22 24 32 48 128 256; do
  f=$(awk -v s="$size" 'BEGIN { print s / 64 }')
  px() { awk -v f="$f" -v v="$1" 'BEGIN { printf "%.2f", v * f }'; }
  convert -size "${size}x${size}" xc:none \
    -fill "$background" -stroke none -draw "roundrectangle $(px 1),$(px 1) $(px 62),$(px 62) $(px 10),$(px 10)" \
    -fill none -stroke "$curve" -strokewidth "$(px 3)" -draw "polyline $(rose 3 "$(px 32)" "$(px 33)" "$(px 26)" 240)" \
    -depth 8 "$res/icons/zephal-$size.png"
done

# The same icon as SVG for the desktop entry.
points=$(rose 3 32 33 26 240)
cat > "$res/zephal.svg" <<SVG
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect x="1" y="1" width="61" height="61" rx="10" ry="10" fill="$background"/>
  <polyline points="$points" fill="none" stroke="$curve" stroke-width="3" stroke-linejoin="round"/>
</svg>
SVG
