#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest
# (under Xvfb, so tests that render have a real display with OpenGL).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
start=$(date +%s)
"$root/scripts/build.sh"
built=$(date +%s)
echo "build took $((built - start)) s"
cd "${PAVIK_BUILD_DIR:-$root/build}"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure -j"${PAVIK_TEST_JOBS:-$(nproc)}" "$@" || status=$?
echo "tests took $(( $(date +%s) - built )) s"
exit $status
