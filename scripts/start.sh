#!/usr/bin/env bash
# Installs what is needed, builds, and starts the window. Without a display it
# starts the window on a virtual display and saves a screenshot of it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh release
binary=$PWD/build/release/src/hash-generator

if [[ -n "${DISPLAY:-}" ]]; then
    exec "$binary"
fi

shot=${SCREENSHOT:-$PWD/build/release/first-frame.png}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
    set -euo pipefail
    binary=$1 shot=$2 log=$3
    export GSETTINGS_BACKEND=memory
    "$binary" 2>"$log" &
    pid=$!
    # Wait (at most 30 s) for the window of this process to appear.
    window=
    for _ in $(seq 300); do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "The program ended before its window appeared:" >&2
            cat "$log" >&2
            exit 1
        fi
        window=$(xdotool search --onlyvisible --pid "$pid" --name "^Hash Generator$" 2>/dev/null | head -n1 || true)
        [[ -n "$window" ]] && break
        sleep 0.1
    done
    if [[ -z "$window" ]]; then
        echo "The window did not appear within 30 s." >&2
        kill "$pid"
        exit 1
    fi
    sleep 1  # let the first frames reach the screen
    import -window "$window" "$shot"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
' _ "$binary" "$shot" "$log"
echo "No display: the window ran on a virtual display. Screenshot of what it shows: $shot"
