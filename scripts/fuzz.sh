#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer and runs it:
#   ./scripts/fuzz.sh NAME SECONDS   (PAVIK_FUZZ_BUILD_DIR picks another build folder)
set -euo pipefail
name=${1:?usage: fuzz.sh NAME SECONDS}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${PAVIK_FUZZ_BUILD_DIR:-$root/build-fuzz}
PAVIK_BUILD_DIR=$build PAVIK_BUILD_TYPE=RelWithDebInfo PAVIK_BUILD_TARGET="fuzz_$name" \
    "$root/scripts/build.sh" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPAVIK_FUZZ=ON -DPAVIK_TESTS=OFF -DPAVIK_BENCH=OFF
corpus=$(mktemp -d)
cp -r "$root/fuzz/corpus/$name/." "$corpus/" 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen
"$build/fuzz/"*/"fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=4096 "$corpus"
