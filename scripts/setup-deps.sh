#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing. Further package
# names given as arguments are installed the same way.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libeigen3-dev libmuparser-dev
    qt6-base-dev qt6-svg-dev qt6-translations-l10n libqcustomplot-dev libqcustomplot2.1-qt6 fonts-dejavu-core libxlsxwriter-dev libcli11-dev unzip "$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
