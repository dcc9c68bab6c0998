#!/usr/bin/env bash
# Installs what is needed, builds, and starts the window. Without a display it
# starts the window on a virtual display and saves a screenshot of it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh release
binary=build/release/src/hash-generator

if [[ -n "${DISPLAY:-}" ]]; then
    exec "$binary"
fi

shot=${SCREENSHOT:-$PWD/build/release/first-frame.png}
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
    "$1" & pid=$!
    xdotool search --sync --name "^Hash Generator$" >/dev/null
    sleep 1
    import -window root -crop 550x600+0+0 +repage "$2"
    kill "$pid"; wait "$pid" 2>/dev/null || true
' _ "$binary" "$shot"
echo "No display: the window ran on a virtual display. Screenshot of what it shows: $shot"
