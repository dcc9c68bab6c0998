#!/usr/bin/env bash
# Installs every Debian package needed to build, run, test and benchmark.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config clang-format
    libimgui-dev libglfw3-dev libx11-dev libgl-dev libgl1-mesa-dri libglx-mesa0 libgtk-3-dev libstb-dev
    libssl-dev libgcrypt20-dev libisal-dev libicu-dev
    fonts-dejavu-core fonts-noto-core
    # tests
    libgtest-dev libgmock-dev xvfb xauth x11-utils x11-xserver-utils xdotool xclip imagemagick
    openssl rhash strace util-linux mount procps
    # benchmarks
    libbenchmark-dev p7zip-full hyperfine
    zlib1g-dev libdeflate-dev libsodium-dev libb2-dev python3
    # packaging (packaging/check-deb.sh; desktop-file-validate also in the tests)
    desktop-file-utils debootstrap
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
