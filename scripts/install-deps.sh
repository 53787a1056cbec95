#!/usr/bin/env bash
# Installs the Debian packages Kelvo builds and tests with, only those that are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config make
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-private-dev qt6-declarative-dev-tools libqt6opengl6-dev
  libqt6sql6-sqlite qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtqml qml6-module-qtqml-models
  qml6-module-qtqml-workerscript qml6-module-qtquick-localstorage qml6-module-qttest
  qml6-module-qtquick-particles qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qtquick-controls qml6-module-qtquick-templates
  libbox2d-dev libminizip-dev libssl-dev openssl libsdl2-mixer-dev
  qt6-httpserver-dev
  qt6-websockets-dev
  libqt6sql6-psql
  postgresql
  qt6-sensors-dev
  zlib1g-dev
  libgl-dev libegl-dev libgles-dev libgl1-mesa-dri
  xvfb xauth fonts-dejavu-core
  sqlite3 jq zip unzip python3
  libgstreamer1.0-dev
  libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good
  gstreamer1.0-libav
  ffmpeg
  dpkg-dev
  file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
