#!/usr/bin/env bash
# Makes the README's screenshot from the real binary: the smoke test starts
# pavik with a fresh home on a display of its own, logs in as the guest and
# holds the lobby's lamp until its bar opens; its picture of that moment is
# copied to docs/images/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PAVIK_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
PAVIK_BUILD_TARGET=pavik "$root/scripts/build.sh"
# The smoke test's executable, as ctest names it (tests share executables).
smoke=$(cd "$build" && ctest --show-only=json-v1 -R '^test_main_smoke$' |
    python3 -c 'import json, sys; print(next(a for a in json.load(sys.stdin)["tests"][0]["command"] if "/tests/" in a))')
PAVIK_BUILD_TARGET=$(basename "$smoke") "$root/scripts/build.sh"
(cd "$build" && ctest -R '^test_main_smoke$' --output-on-failure)
mkdir -p "$root/docs/images"
convert "$build/tests/main/smoke_4_bar.png" -resize '1280x>' "$root/docs/images/demo-lamp-bar.png" 2>/dev/null \
    || cp "$build/tests/main/smoke_4_bar.png" "$root/docs/images/demo-lamp-bar.png"
echo "docs/images/demo-lamp-bar.png"
