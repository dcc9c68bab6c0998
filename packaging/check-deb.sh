#!/usr/bin/env bash
# Builds the Debian package and proves that it installs and starts on a clean
# Debian 12:
#
#   bash packaging/check-deb.sh [build-dir]      (default: build/release; run as root)
#
# 1. builds the program and the .deb (cpack) in the build directory and checks
#    the package's files and control fields (packaging/check-package.sh);
# 2. creates a minimal Debian 12 root with debootstrap from the mirror apt uses
#    on this machine (cached as a tarball under /var/tmp, like the packages
#    downloaded into it, so re-runs are fast);
# 3. installs the .deb there with apt-get, without recommended packages, and
#    checks with nothing else installed that every library resolves and that
#    the program, started without a display, exits with status 1 after one
#    "Error: " line;
# 4. only then installs the tools for the check (Xvfb, xdotool, ImageMagick,
#    python3-xlib), starts the program on a virtual display, waits for the
#    "Hash Generator" window, takes a screenshot, opens the file dialog (its
#    module is loaded on first use) and cancels it, checks that every shared
#    library the running program loaded (the OpenGL driver and GTK included)
#    comes from a package that was installed before the tools, and closes the
#    window with a close request: the program must end with status 0.
#
# The screenshots are saved as <build-dir>/check-deb/clean-root.png and
# clean-root-dialog.png.
# Takes minutes the first time (debootstrap); not part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
suite=bookworm
cache_dir=/var/tmp/hash-generator-check
out=$build/check-deb

say() { printf '\n== %s\n' "$*"; }
fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }
# logged LOG CMD...: runs CMD with its output in LOG; shows the end of LOG if it fails.
logged() {
    local log=$1 status=0
    shift
    "$@" >"$log" 2>&1 || status=$?
    if ((status != 0)); then
        tail -n 40 "$log" >&2
        fail "$* (exit status $status; whole output in $log)"
    fi
}

if ((EUID != 0)); then
    fail "run as root (debootstrap, chroot and mounts need it)"
fi

bash scripts/install-deps.sh

# ---------------------------------------------------------------------------
say "Building the program and the package in $build"
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S . -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target hash-generator
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out/package" >/dev/null
debs=("$out"/package/hash-generator_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "expected one hash-generator_*.deb in $out/package"
deb=$(realpath "${debs[0]}")
echo "package: $deb"
dpkg-deb -I "$deb"

say "Checking the package's files and control fields"
bash packaging/check-package.sh "$deb"

# ---------------------------------------------------------------------------
# The Debian archive entries of this machine's apt configuration.
mapfile -t repos < <(apt-get indextargets --format '$(TARGET_OF) $(ORIGIN) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
    awk -v s="$suite" '$1 == "deb" && $2 == "Debian" && $4 ~ ("^" s "(-|$)") && $5 == "main" {print $3, $4}' | sort -u)
mirror=
for r in "${repos[@]}"; do
    read -r uri rel <<<"$r"
    [[ $rel == "$suite" ]] && mirror=$uri
done
[[ -n $mirror ]] || fail "no Debian $suite main entry in this machine's apt configuration (apt-get update first?)"

mkdir -p "$cache_dir"
tarball=$cache_dir/$suite-minbase-$(dpkg --print-architecture).tar
root=$(mktemp -d "$cache_dir/root.XXXXXX")
chmod 755 "$root"  # apt's download user must reach files in the root
mounted=()

cleanup() {
    local status=$?
    local m
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        m=${mounted[i]}
        umount -R "$m" 2>/dev/null || umount -lR "$m" 2>/dev/null || true
    done
    if findmnt -rn -o TARGET | grep -Fq "$root/"; then
        echo "warning: something is still mounted under $root; left in place" >&2
    else
        rm -rf --one-file-system "$root"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [[ -f $tarball ]]; then
    say "Unpacking the cached clean root $tarball"
    tar -xpf "$tarball" -C "$root" --numeric-owner
    chmod 755 "$root"
else
    say "Creating a clean Debian root (debootstrap --variant=minbase $suite)"
    logged "$out/debootstrap.log" debootstrap --variant=minbase "$suite" "$root" "$mirror"
    tar -cpf "$tarball.part" -C "$root" --numeric-owner .
    mv "$tarball.part" "$tarball"
    echo "cached as $tarball"
fi

for r in "${repos[@]}"; do
    read -r uri rel <<<"$r"
    echo "deb $uri $rel main"
done >"$root/etc/apt/sources.list"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# No services start inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"

mount -t proc proc "$root/proc"
mounted+=("$root/proc")
mount -t sysfs sysfs "$root/sys"
mounted+=("$root/sys")
mount --rbind /dev "$root/dev"
mounted+=("$root/dev")
mount --make-rslave "$root/dev"  # unmounting it later must not reach the host's /dev
# Downloaded packages are kept between runs too.
mkdir -p "$cache_dir/archives/partial"
mount --bind "$cache_dir/archives" "$root/var/cache/apt/archives"
mounted+=("$root/var/cache/apt/archives")

# Runs a shell command inside the root with a clean environment.
in_root() {
    chroot "$root" /usr/bin/env -i \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        /bin/bash -euo pipefail -c "$1"
}

mkdir -p "$root/tmp/check"
cp "$deb" "$root/tmp/check/"
deb_in_root=/tmp/check/$(basename "$deb")

# ---------------------------------------------------------------------------
say "Installing the package into the clean root (no recommended packages)"
logged "$out/apt-update.log" in_root "apt-get update"
in_root "dpkg-query -W -f='\${Package}\n' | sort >/tmp/check/before-package.txt"
logged "$out/apt-install-package.log" in_root "apt-get install -y --no-install-recommends $deb_in_root"
in_root "dpkg-query -W -f='\${Package}\n' | sort >/tmp/check/with-package.txt"
echo "packages the .deb brought in:"
comm -13 "$root/tmp/check/before-package.txt" "$root/tmp/check/with-package.txt" | tr '\n' ' '
echo

say "Checking the installed program with nothing else installed"
in_root '
    [[ $(command -v hash-generator) == /usr/bin/hash-generator ]]
    test -f /usr/share/applications/hash-generator.desktop
    test -f /usr/share/icons/hicolor/64x64/apps/hash-generator.png
    for binary in /usr/bin/hash-generator /usr/lib/hash-generator/file-dialog-gtk3.so; do
        if ldd "$binary" | grep "not found"; then
            echo "unresolved libraries in $binary" >&2; exit 1
        fi
    done
    # GLFW loads these at run time: the GLX dispatch library and a Mesa
    # driver that renders in software.
    ldconfig -p | grep -q "libGL.so.1 "
    ldconfig -p | grep -q "libGLX_mesa.so.0 "
    ls /usr/lib/*/dri/swrast_dri.so >/dev/null
    echo "ldd: every library resolves"
'
in_root '
    cd /tmp
    status=0
    hash-generator >/tmp/check/out.txt 2>/tmp/check/err.txt || status=$?
    echo "without a display: exit status $status, standard error:"
    cat /tmp/check/err.txt
    [[ $status == 1 ]]
    [[ ! -s /tmp/check/out.txt ]]
    [[ $(wc -l </tmp/check/err.txt) == 1 ]]
    grep -q "^Error: ." /tmp/check/err.txt
'

# ---------------------------------------------------------------------------
say "Installing the tools for the window check (Xvfb, xdotool, ImageMagick, python3-xlib)"
logged "$out/apt-install-tools.log" \
    in_root "apt-get install -y --no-install-recommends xvfb xauth xdotool imagemagick python3-xlib"
echo "added for the check only:"
in_root "dpkg-query -W -f='\${Package}\n' | sort | comm -13 /tmp/check/with-package.txt - | tr '\n' ' '"
echo

say "Starting the program on a virtual display inside the root"
cat >"$root/tmp/check/close_window.py" <<'EOF'
# Sends WM_DELETE_WINDOW to a window, as a window manager's close button does.
import sys
from Xlib import X, display, protocol

d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1]))
event = protocol.event.ClientMessage(
    window=window,
    client_type=d.intern_atom("WM_PROTOCOLS"),
    data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]),
)
window.send_event(event, event_mask=X.NoEventMask)
d.flush()
EOF
cat >"$root/tmp/check/run_window.sh" <<'EOF'
set -euo pipefail
cd /tmp/check
export GSETTINGS_BACKEND=memory HOME=/tmp/check/home XDG_CACHE_HOME=/tmp/check/home/.cache
mkdir -p "$HOME"
hash-generator 2>stderr.txt &
pid=$!
window=
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window appeared:"; cat stderr.txt; exit 1; }
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^Hash Generator$' 2>/dev/null | head -n1 || true)
    [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || { echo "no window titled 'Hash Generator' within 30 s"; kill "$pid"; exit 1; }
echo "window $window: $(xdotool getwindowname "$window"), $(xdotool getwindowgeometry "$window" | grep Geometry)"
sleep 1.5  # let the first frames reach the screen
import -window "$window" shot.png
echo "screenshot: $(identify -format '%w x %h, %k colours' shot.png)"
# The file dialog, loaded from the installed module on first use: File Hash
# tab, then "Select File" (places taken from the fixed layout).
xdotool mousemove --window "$window" 104 61 click 1
sleep 0.5
xdotool mousemove --window "$window" 42 109 click 1
dialog=
for _ in $(seq 150); do
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
        [[ $id == "$window" ]] && continue
        width=$(xdotool getwindowgeometry "$id" | awk -F'[ x]+' '/Geometry/ {print $3}')
        (( ${width:-0} >= 300 )) && dialog=$id
    done
    [[ -n $dialog ]] && break
    sleep 0.2
done
[[ -n $dialog ]] || { echo "no file dialog within 30 s:"; cat stderr.txt; kill "$pid"; exit 1; }
sleep 1
import -window "$dialog" dialog.png
echo "file dialog $dialog: $(identify -format '%w x %h' dialog.png)"
xdotool windowfocus "$dialog"
sleep 0.3
xdotool key Escape
for _ in $(seq 100); do
    xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$dialog" || break
    sleep 0.1
done
# Every file the running program has mapped (libraries, the GL driver, GTK).
awk '$6 ~ /^\// {print $6}' "/proc/$pid/maps" | sort -u >maps.txt
python3 close_window.py "$window"
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "still running 10 s after the close request"; kill "$pid"; exit 1
fi
status=0
wait "$pid" || status=$?
echo "after the close request: exit status $status"
[[ -s stderr.txt ]] && { echo "standard error:"; cat stderr.txt; }
[[ $status == 0 ]]
EOF
# Own network and IPC namespaces: the virtual display cannot clash with
# displays of the host (X uses abstract sockets and shared memory).
unshare --net --ipc --fork chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash /tmp/check/run_window.sh

cp "$root/tmp/check/shot.png" "$out/clean-root.png"
cp "$root/tmp/check/dialog.png" "$out/clean-root-dialog.png"
in_root '
    cd /tmp/check
    [[ $(identify -format "%w %h" shot.png) == "550 600" ]]
    (( $(identify -format "%k" shot.png) >= 16 ))  # more than a blank window
'

say "Checking that the running program used only what the package brought in"
in_root '
    cd /tmp/check
    missing=0
    while read -r file; do
        [[ $file == *.so || $file == *.so.* ]] || continue
        # dpkg may know a library under /lib rather than /usr/lib (merged /usr).
        owner=$({ dpkg -S "$file" 2>/dev/null || dpkg -S "${file#/usr}" 2>/dev/null || true; } | head -n1)
        pkg=${owner%%:*}
        if [[ -z $pkg ]]; then
            echo "no package owns $file"; missing=1
        elif ! grep -qx "$pkg" with-package.txt; then
            echo "$file comes from $pkg, installed only for the check"; missing=1
        fi
    done <maps.txt
    grep -E "/(dri/|libGLX_|libGL\.so)" maps.txt | sed "s/^/loaded: /"
    ((missing == 0))
'
say "All checks passed. Screenshot of the window in the clean root: $out/clean-root.png"
