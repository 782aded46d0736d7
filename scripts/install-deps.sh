#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Quiet, and
# quick when everything is present already.
set -euo pipefail

packages=(
    build-essential
    cmake
    ccache
    ninja-build
    pkg-config
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    qt6-base-dev
    qt6-multimedia-dev
    libzip-dev
    zip
    poppler-utils
    xvfb
    xauth
    iproute2
    nftables
    openssh-client
    python3
    xdotool
    x11-utils
    openssh-server
    qt6-httpserver-dev
    qt6-websockets-dev
    libcurl4-openssl-dev
    libsqlite3-dev
    python3-aiosmtpd
    prometheus
    openssl
    dpkg-dev
    fakeroot
    lintian
    desktop-file-utils
    appstream
    librsvg2-bin
    libcap2-bin
    fping
    file
    man-db
    clang-14
    clang-format-14
    libfuzzer-14-dev
    libclang-rt-14-dev
    weston
    xwayland
    qt6-wayland
    qt6-l10n-tools
    qt6-tools-dev
    qt6-translations-l10n
    locales
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    sudo=""
    if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi
