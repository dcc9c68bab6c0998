#!/usr/bin/env bash
# Checks what `cmake --install` puts in place: the program, its desktop entry
# and its icon, and nothing else (no window probe, tests, benchmarks or
# static libraries).
#   packaging/check-install.sh BUILD_DIR [PROGRAM]   (PROGRAM: the built executable)
set -euo pipefail
build=$(realpath "$1")
program=$(realpath "${2:-$build/src/hash-generator}")
source_dir=$(realpath "$(dirname "$0")/..")

fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

files=$(cd "$prefix" && find . -type f -o -type l | sort)
expected=$(printf '%s\n' \
    ./bin/hash-generator \
    ./share/applications/hash-generator.desktop \
    ./share/icons/hicolor/64x64/apps/hash-generator.png | sort)
[[ $files == "$expected" ]] || fail "installed files differ from the expected ones:"$'\n'"$files"

[[ -x $prefix/bin/hash-generator ]] || fail "bin/hash-generator is not executable"
cmp -s "$prefix/bin/hash-generator" "$program" ||
    fail "bin/hash-generator is not the program $program"
cmp -s "$prefix/share/icons/hicolor/64x64/apps/hash-generator.png" "$source_dir/src/main/window_icon.png" ||
    fail "the installed icon is not the window icon"

"$(dirname "$0")/check-desktop-entry.sh" "$prefix/share/applications/hash-generator.desktop"
echo "install tree: ok"
