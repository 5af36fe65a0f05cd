#!/usr/bin/env bash
# install_test.sh BUILD VERSION: installs BUILD under /usr into a temporary
# DESTDIR and checks what a Debian desktop needs of it.
set -euo pipefail
build=$1
version=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$stage/install.log"
root="$stage/usr"

for file in bin/zephal bin/zephal-cli \
  share/applications/zephal.desktop share/mime/packages/zephal.xml \
  share/icons/hicolor/scalable/apps/zephal.svg \
  share/zephal/default.grf share/zephal/TwoCurves.grf share/zephal/Circle.grf share/zephal/Rose.grf share/zephal/Adaptive.grf \
  share/man/man1/zephal.1 share/man/man1/zephal-cli.1; do
  [ -s "$root/$file" ] || fail "missing $file"
done
for program in zephal zephal-cli; do
  [ -x "$root/bin/$program" ] || fail "$program is not executable"
done
# Each PNG icon in the folder of its own size.
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/zephal.png"
  if [ ! -s "$icon" ]; then fail "missing ${size}x${size} icon"; continue; fi
  got=$(file -b "$icon" | grep -o '[0-9]* x [0-9]*' | tr -d ' ')
  [ "$got" = "${size}x${size}" ] || fail "${size}x${size} icon is $got"
done
# Nothing else lands outside the prefix or beside the listed folders.
extra=$(cd "$stage" && find . -path ./install.log -prune -o -type f -print | grep -v '^\./usr/\(bin\|share/\(applications\|mime/packages\|icons/hicolor\|zephal\|man/man1\)\)/' || true)
[ -z "$extra" ] || fail "unexpected files: $extra"

# The desktop entry: valid, opening a chart file given to it, of the chart type.
desktop="$root/share/applications/zephal.desktop"
if ! report=$(desktop-file-validate "$desktop" 2>&1) || grep -q 'error:' <<<"$report"; then
  fail "desktop-file-validate: $report"
fi
grep -qx 'Exec=zephal %f' "$desktop" || fail "Exec does not pass the file"
grep -qx 'Categories=Education;Science;Math;' "$desktop" || fail "Categories"
grep -qx 'Icon=zephal' "$desktop" || fail "Icon"
mimetype=$(sed -n 's/^MimeType=\([^;]*\);$/\1/p' "$desktop")
[ -n "$mimetype" ] || fail "no MimeType"

# The file type: well-formed, and a MIME database built from it alone maps
# *.grf to the entry's type with its comment.
mime="$root/share/mime/packages/zephal.xml"
xmllint --noout "$mime" || fail "xmllint"
mkdir -p "$stage/mime/packages"
cp "$mime" "$stage/mime/packages/"
if update-mime-database "$stage/mime" >"$stage/mime.log" 2>&1 && ! grep -qi 'error\|warning' "$stage/mime.log"; then
  grep -q ":$mimetype:\*\.grf$" "$stage/mime/globs2" || fail "globs2 has no *.grf for $mimetype"
  grep -q '<comment>Zephal chart</comment>' "$stage/mime/$mimetype.xml" || fail "no comment for $mimetype"
else
  fail "update-mime-database: $(cat "$stage/mime.log")"
fi

# One version everywhere; the man pages format without warnings.
[ "$("$root/bin/zephal" --version)" = "zephal $version" ] || fail "zephal --version"
[ "$("$root/bin/zephal-cli" --version)" = "zephal-cli $version" ] || fail "zephal-cli --version"
"$root/bin/zephal" --help | grep -q '^usage: zephal \[FILE.grf\]' || fail "zephal --help"
for page in zephal zephal-cli; do
  file="$root/share/man/man1/$page.1"
  grep -q "Zephal $version" "$file" || fail "$page.1 without the version"
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
done
# zephal-cli's page lists every command the program has.
for command in $("$root/bin/zephal-cli" --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p'); do
  grep -qx ".B $command" "$root/share/man/man1/zephal-cli.1" || fail "zephal-cli.1 lacks $command"
done

# The installed samples draw, and render writes them as SVG.
"$root/bin/zephal-cli" render "$root/share/zephal/Rose.grf" -o "$stage/rose.svg" --size 300x300 ||
  fail "render to SVG"
xmllint --noout "$stage/rose.svg" 2>/dev/null || fail "rendered SVG is not well-formed"

[ "$failures" -eq 0 ] && echo "install tree OK"
exit "$failures"
