#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
PAVIK_BUILD_TARGET=pavik "$root/scripts/build.sh"
program="${PAVIK_BUILD_DIR:-$root/build}/sources/main/pavik"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # No desktop: run on a virtual one.
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"
