#!/usr/bin/env bash
# xvfb_start_test.sh ZEPHAL CHART: starts the built window under Xvfb with a
# chart named relative to the folder it starts in, and checks the window's
# caption and that the screen shows the chart's green curve. The tests run
# on the offscreen platform; this one needs the X server.
set -euo pipefail
zephal=$1
chart=$2
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/charts"
cp "$chart" "$work/charts/"
name=$(basename "$chart")

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
cd "$work"
# The user's settings and data of this run stay in its folder.
env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$zephal" "charts/$name" 2>"$work/stderr.txt" &
pid=\$!
window=\$(timeout 20 xdotool search --sync --name "Current chart: $name" | head -1)
sleep 1  # the first paint after mapping
[ -n "\$window" ] && xdotool getwindowname "\$window" >"$work/caption.txt"
import -window root "$work/screen.png"
kill \$pid
SESSION
chmod +x "$work/session.sh"
timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$work/session.sh"

caption=$(cat "$work/caption.txt" 2>/dev/null || true)
[ "$caption" = "Zephal V1.3 - Current chart: $name" ] || { echo "FAIL: caption '$caption'"; cat "$work/stderr.txt"; exit 1; }
green=$(convert "$work/screen.png" -fill black +opaque '#00ff00' -fill white -opaque '#00ff00' -colorspace gray \
  -format '%[fx:round(mean*w*h)]' info:)
[ "$green" -gt 500 ] || { echo "FAIL: $green green pixels on the screen"; exit 1; }
echo "caption and chart OK ($green green pixels)"
