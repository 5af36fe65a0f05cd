#!/usr/bin/env bash
# Installs the Debian packages Zephal needs to build, test, benchmark and fuzz.
# Idempotent: only missing packages are installed; nothing happens when all are present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6svg6 qt6-image-formats-plugins
  libqcustomplot-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev
  libmuparser-dev
  libjpeg-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-apps imagemagick xdotool
  libmpfr-dev qt6-svg-dev desktop-file-utils libxml2-utils poppler-utils attr
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "error: missing packages (${missing[*]}) and neither root nor sudo" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq
"${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
