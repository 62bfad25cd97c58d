#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest
# (tests that render each start a private Xvfb with OpenGL through Mesa).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
start=$(date +%s)
"$root/scripts/build.sh"
built=$(date +%s)
echo "build took $((built - start)) s"
cd "${PAVIK_BUILD_DIR:-$root/build}"
status=0
# Two jobs per core: most tests spend their time waiting on real timers,
# windows and peers, not computing.
ctest --output-on-failure -j"${PAVIK_TEST_JOBS:-$(( $(nproc) * 2 ))}" "$@" || status=$?
echo "tests took $(( $(date +%s) - built )) s"
exit $status
