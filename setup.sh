#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages), skipping what is there.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config libgtest-dev libpng-dev libsdl2-dev libfltk1.3-dev fonts-dejavu-core tmux dpkg-dev desktop-file-utils libxml2-utils lintian groff-base libglib2.0-bin shared-mime-info
  librsvg2-bin libsixel-bin libexpat1-dev libcairo2-dev poppler-utils hp2xx xvfb xdotool
  adwaita-icon-theme python3-matplotlib gnuplot-nox python3-shapely gcc make coreutils)
# sixel2png reads back the terminal's sixel pictures in the tests; the SVG reader is compared
# with librsvg on icons and plots; shapely checks the hatching and hidden lines; gcc and make
# build the real GRBL (../shared/grbl), stdbuf runs it.
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
