#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: it installs only
# what is missing and asks no questions.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev                 # the player store
  nlohmann-json3-dev libglm-dev  # level data, maths
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev                  # physics
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev  # window, sound, text, GL loading
  libdbus-1-dev                  # the desktop's notification service
  libgl1-mesa-dri libegl-mesa0   # software GL for screenshots and machines without a GPU
  fonts-dejavu-core              # the HUD font
  libpng-dev libjpeg62-turbo-dev # pictures: PNG and JPEG reading, PNG writing
  libcurl4-openssl-dev libpugixml-dev libcpp-httplib-dev  # remote configuration; test server
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev  # video
)
# Only for regenerating the game's art and sounds (tools/): scripts/setup.sh --tools
TOOL_PACKAGES=(sox libsox-fmt-all espeak-ng ffmpeg python3-pil imagemagick clang-14 libclang-rt-14-dev)
if [[ "${1:-}" == "--tools" ]]; then PACKAGES+=("${TOOL_PACKAGES[@]}"); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "setup: all ${#PACKAGES[@]} packages are installed"
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
