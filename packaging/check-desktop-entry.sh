#!/usr/bin/env bash
# Checks a desktop entry with desktop-file-validate and checks the keys the
# desktop needs to list and start the program.
#   packaging/check-desktop-entry.sh FILE
set -euo pipefail
entry=$1

fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $out ]] || fail "desktop-file-validate: $out"

value() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$entry"; }
[[ $(value Type) == Application ]] || fail "Type is not Application"
[[ $(value Name) == "Hash Generator" ]] || fail "Name is not 'Hash Generator'"
[[ -n $(value Comment) ]] || fail "no Comment"
[[ $(value Exec) == hash-generator ]] || fail "Exec is not hash-generator"
[[ $(value Icon) == hash-generator ]] || fail "Icon is not hash-generator"
[[ $(value Terminal) == false ]] || fail "Terminal is not false"
[[ ";$(value Categories)" == *";Utility;"* ]] || fail "Categories lacks Utility"
