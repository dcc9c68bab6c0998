#!/usr/bin/env bash
# Installs every Debian package needed to build, run, test and benchmark.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config clang-format
    libglfw3-dev libx11-dev libgl-dev libgl1-mesa-dri libglx-mesa0 libgtk-3-dev libstb-dev
    libssl-dev libgcrypt20-dev libisal-dev libsodium-dev libicu-dev libfontconfig-dev
    libatk1.0-dev libatk-bridge2.0-dev  # the accessibility tree and its bridge
    libharfbuzz-dev  # shaping (src/shaping)
    libfreetype-dev  # colour emoji bitmaps (src/fonts)
    fonts-dejavu-core fonts-noto-core
    # tests
    libgtest-dev libgmock-dev xvfb xauth x11-utils x11-xserver-utils xdotool xclip imagemagick
    openssl rhash strace util-linux mount procps
    fonts-wqy-microhei  # a small CJK font: glyphs from the system's fonts
    fonts-inter-variable  # a variable font: its named instances
    fonts-noto-color-emoji  # a colour (CBDT) font: the colour glyph probe
    tesseract-ocr tesseract-ocr-ara tesseract-ocr-heb tesseract-ocr-hin tesseract-ocr-tha  # shaped labels read back
    at-spi2-core dbus python3-pyatspi orca  # accessibility tests: bus, client, screen reader
    libxtst-dev x11-xkb-utils  # their key taps in a second keyboard layout
    clang libfuzzer-14-dev libclang-rt-14-dev  # fuzz targets (scripts/fuzz.sh)
    # benchmarks
    libbenchmark-dev p7zip-full hyperfine
    zlib1g-dev libdeflate-dev libb2-dev python3
    libraqm-dev  # the shaping engine's peer (bench/text/shaping_engine_bench)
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

# Dear ImGui 1.86 from Debian 12's source package: Debian's binary build uses
# 16-bit characters, so src/CMakeLists.txt builds the toolkit itself with
# 32-bit ones. The source comes through a private deb-src list; the system's
# apt configuration is left alone.
imgui_version=1.86+ds
imgui_dir=/usr/local/src/hash-generator/imgui-1.86
if [[ ! -f $imgui_dir/.complete ]]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    chmod 755 "$work"
    if id _apt >/dev/null 2>&1; then chown _apt "$work"; fi
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
    # The archive this machine already installs from: the first Debian 12
    # "bookworm" source in its own apt configuration (deb822 .sources files or
    # one-line lists), never an address of our own.
    uri=$(
        {
            for f in /etc/apt/sources.list.d/*.sources; do
                [[ -f $f ]] || continue
                awk 'BEGIN { RS = ""; FS = "\n" }
                     /(^|\n)Suites:[^\n]*[[:space:]]bookworm([[:space:]]|$)/ &&
                     /(^|\n)Types:[^\n]*deb/ {
                         for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) { split($i, u, /[[:space:]]+/); print u[2] }
                     }' "$f"
            done
            cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
                awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                                   if ($(i + 1) == "bookworm") print $i }'
        } | grep -v '^$' | head -n1 || true
    )
    if [[ -z $uri ]]; then
        echo "install-deps: no Debian 12 (bookworm) package source in this machine's apt configuration" >&2
        echo "install-deps: (looked in /etc/apt/sources.list and /etc/apt/sources.list.d/); the toolkit's source cannot be fetched" >&2
        exit 1
    fi
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri bookworm main" \
        >"$work/sources.list"
    apt_private=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache")
    apt-get "${apt_private[@]}" update -qq
    (cd "$work" && apt-get "${apt_private[@]}" source --download-only -qq "imgui=$imgui_version-1")
    rm -rf "$imgui_dir"
    mkdir -p "$imgui_dir"
    tar --no-same-owner -xf "$work/imgui_$imgui_version.orig.tar.xz" -C "$imgui_dir" --strip-components=1
    touch "$imgui_dir/.complete"
fi
