#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-charts-dev qt6-translations-l10n
  libqt6opengl6-dev libgl-dev libvulkan-dev
  libsqlite3-dev libsodium-dev libssl-dev
  postgresql postgresql-client libqt6sql6-psql libpq-dev
  fonts-noto-cjk fonts-dejavu-core tango-icon-theme xvfb xauth
  poppler-utils
  libxlsxwriter-dev liborcus-dev libixion-dev libboost-dev libminizip-dev libexpat1-dev python3-openpyxl
  desktop-file-utils lintian appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
