#!/usr/bin/env bash
# Runs one command on a display of its own: a private Xvfb (with GLX, so
# OpenGL works through Mesa) that picks a free display number itself. Tests
# that render run in parallel; on one shared display their windows would take
# keyboard focus from each other. PAVIK_XVFB_SCREEN sets the screen's size
# (1280x1024x24 unless given).
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
    echo "with-xvfb: Xvfb is not installed" >&2
    exit 1
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${PAVIK_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 30 number <"$fifo" || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$number" "$@"
