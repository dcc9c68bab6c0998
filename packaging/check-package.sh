#!/usr/bin/env bash
# Checks the Debian package: its files, its control fields (no build-time or
# font package among the dependencies) and its desktop entry.
#   packaging/check-package.sh DEB
#   packaging/check-package.sh --build BUILD_DIR   (runs cpack into a temporary folder first)
set -euo pipefail
here=$(realpath "$(dirname "$0")")

fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ $1 == --build ]]; then
    cpack --config "$(realpath "$2")/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack"; }
    debs=("$work"/package/hash-generator_*.deb)
    deb=${debs[0]}
else
    deb=$1
fi
[[ -f $deb ]] || fail "no package: $deb"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
expected=$(printf '%s\n' \
    ./usr/bin/hash-generator \
    ./usr/lib/hash-generator/file-dialog-gtk3.so \
    ./usr/share/applications/hash-generator.desktop \
    ./usr/share/icons/hicolor/64x64/apps/hash-generator.png | sort)
[[ $files == "$expected" ]] || fail "the package holds other files than expected:"$'\n'"$files"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == hash-generator ]] || fail "Package is $(field Package)"
[[ -n $(field Version) ]] || fail "no Version"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"
depends=$(field Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | awk 'NF {print $1}' | sort -u)
# The libraries the program links, as found by dpkg-shlibdeps.
for needed in libc6 libstdc++6 libglfw3 libgtk-3-0 libssl3 libgcrypt20 libsodium23 libisal2 libicu72 libstb0 libfontconfig1 \
    libatk1.0-0 libatk-bridge2.0-0 libglib2.0-0; do
    grep -qxF "$needed" <<<"$names" || fail "Depends lacks $needed: $depends"
done
while read -r name; do
    case $name in
        *-dev | fonts-* | gcc* | g++* | cpp* | clang* | cmake* | ninja-build | pkg-config | pkgconf)
            fail "Depends names a build-time or font package ($name): $depends" ;;
    esac
done <<<"$names"

dpkg-deb -x "$deb" "$work/root"
[[ -x $work/root/usr/bin/hash-generator ]] || fail "usr/bin/hash-generator is not executable"
"$here/check-desktop-entry.sh" "$work/root/usr/share/applications/hash-generator.desktop"
echo "package $(basename "$deb"): ok"
echo "Depends: $depends"
