#!/usr/bin/env bash
# Checks what `cmake --install` puts in place: the program, its file dialog
# module, its desktop entry and its icon, and nothing else (no window probe,
# tests, benchmarks or static libraries).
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
    ./lib/hash-generator/file-dialog-gtk3.so \
    ./share/applications/hash-generator.desktop \
    ./share/icons/hicolor/64x64/apps/hash-generator.png | sort)
[[ $files == "$expected" ]] || fail "installed files differ from the expected ones:"$'\n'"$files"

[[ -x $prefix/bin/hash-generator ]] || fail "bin/hash-generator is not executable"
cmp -s "$prefix/bin/hash-generator" "$program" ||
    fail "bin/hash-generator is not the program $program"
# Where the program looks for it.
[[ -f $(dirname "$program")/../lib/hash-generator/file-dialog-gtk3.so ]] ||
    fail "the build tree has no file dialog module beside the program"
cmp -s "$prefix/lib/hash-generator/file-dialog-gtk3.so" \
    "$(dirname "$program")/../lib/hash-generator/file-dialog-gtk3.so" ||
    fail "the installed file dialog module is not the built one"
cmp -s "$prefix/share/icons/hicolor/64x64/apps/hash-generator.png" "$source_dir/src/main/window_icon.png" ||
    fail "the installed icon is not the window icon"

"$(dirname "$0")/check-desktop-entry.sh" "$prefix/share/applications/hash-generator.desktop"
echo "install tree: ok"
